/*
 * Runs the root view container: open() and close() bind it to a platform window, and the window's
 * draw, mouse, wheel and key callbacks are turned into view calls in frame coordinates, while
 * invalid regions are pushed back to the window. Focus, idle views and view-added/removed
 * observers are kept here as plain pointer lists, and onViewRemoved drops a removed view from
 * focus and the idle list. Each window callback holds a reference on the frame (remember/forget)
 * for the length of the call. idle() runs the idle views, then turns dirty state into invalid
 * regions and one window flush.
 */
#include "vstgui/CFrame.h"

#include "vstgui/CDrawContext.h"

#include <algorithm>

namespace VSTGUI {

CFrame::CFrame(const CRect& frameSize, VSTGUIEditorInterface* editor)
    : CViewContainer(CRect(0, 0, frameSize.getWidth(), frameSize.getHeight()))
    , editor(editor)
{
    // The frame is the root: attached to itself from the start, so views added are attached.
    parentFrame = this;
    attachedFlag = true;
}

CFrame::~CFrame()
{
    // Children are removed while the frame part still exists (they report to it). A frame
    // given up without close() may outlive its window: the focus is dropped without it.
    focusView = nullptr;
    removeAll(true);
    window = nullptr;
}

bool CFrame::open(zarn::platform::IWindow* platformWindow)
{
    // Refuses a null window and a second open while one is bound; the window is sized to the frame
    // and told whether to take keys, then the whole frame is invalidated so the first draw covers
    // it.
    if (window != nullptr || platformWindow == nullptr)
        return false;
    window = platformWindow;
    window->setSize(static_cast<int>(size.getWidth()), static_cast<int>(size.getHeight()));
    window->setTakesKeys(focusView != nullptr);
    invalid();
    return true;
}

void CFrame::close()
{
    // Focus is dropped first so the old focus view gets looseFocus before the views go; forget()
    // comes last because it gives up the creator's reference, so no member is used after it.
    setFocusView(nullptr);
    removeAll(true);
    idleViews.clear();
    window = nullptr;
    forget();
}

bool CFrame::setSize(CCoord width, CCoord height)
{
    // Negative sizes are refused; the window is given truncated integers, so 300.7 by 200.2
    // becomes 300 by 200.
    if (width < 0 || height < 0)
        return false;
    size = CRect(0, 0, width, height);
    mouseableArea = size;
    if (window != nullptr)
        window->setSize(static_cast<int>(width), static_cast<int>(height));
    invalid();
    return true;
}

CButtonState CFrame::getCurrentMouseButtons() const
{
    if (window == nullptr)
        return CButtonState(0);
    // Only the mouse buttons, modifiers and the double-click bit are kept from the window's state;
    // any other bits are masked off.
    return CButtonState(static_cast<int32_t>(window->currentButtons()) &
                        (kMouseButtonMask | kModifierMask | kDoubleClick));
}

bool CFrame::getCurrentMouseLocation(CPoint& where) const
{
    double x = 0, y = 0;
    if (window == nullptr || !window->currentMouseLocation(x, y))
        return false;
    where = CPoint(x, y);
    return true;
}

void CFrame::idle()
{
    // inIdle stops an idle() called again from inside an idle view from running the list twice.
    if (inIdle)
        return;
    inIdle = true;
    remember();
    // Runs over a copy because onIdle may add or remove idle views: a view removed during the pass
    // is skipped by the find, and one added waits for the next tick.
    std::vector<CView*> snapshot = idleViews;
    for (CView* view : snapshot)
        if (std::find(idleViews.begin(), idleViews.end(), view) != idleViews.end())
        {
            view->remember();
            view->onIdle();
            view->forget();
        }
    // A dirty frame invalidates all of itself, and invalid() clears that flag; then
    // invalidateDirtyViews runs and the window is flushed once for the whole tick.
    if (CView::isDirty())
        invalid();
    invalidateDirtyViews();
    if (window != nullptr)
        window->flush();
    inIdle = false;
    forget();
}

void CFrame::invalidRect(const CRect& rect)
{
    // Clipped to the frame first: (-10,-10,50,50) on a 200 by 100 frame becomes (0,0,50,50).
    // Nothing is sent without a window or when the clipped rect is empty.
    CRect r = rect;
    r.bound(size);
    if (window == nullptr || r.isEmpty())
        return;
    window->invalidate({r.left, r.top, r.right, r.bottom});
}

void CFrame::invalid()
{
    CView::setDirty(false);
    invalidRect(size);
}

void CFrame::setFocusView(CView* view)
{
    // The new focus is stored before looseFocus runs, so a looseFocus that sets focus itself is
    // not overwritten; takeFocus is called only if focus is still `view` afterwards.
    if (view == focusView)
        return;
    CView* old = focusView;
    focusView = view;
    // Only the focus view takes keys: without one they belong to the host.
    if (window != nullptr)
        window->setTakesKeys(focusView != nullptr);
    if (old != nullptr)
        old->looseFocus();
    if (focusView != nullptr && focusView == view)
        focusView->takeFocus();
}

void CFrame::registerViewAddedRemovedObserver(IViewAddedRemovedObserver* observer)
{
    // Null and duplicate observers are ignored, so one unregister call removes an observer.
    if (observer != nullptr && std::find(observers.begin(), observers.end(), observer) == observers.end())
        observers.push_back(observer);
}

void CFrame::unregisterViewAddedRemovedObserver(IViewAddedRemovedObserver* observer)
{
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

void CFrame::onViewAdded(CView* view)
{
    // Observers are called from a copy, so one may unregister itself inside its callback.
    std::vector<IViewAddedRemovedObserver*> snapshot = observers;
    for (IViewAddedRemovedObserver* observer : snapshot)
        observer->onViewAdded(this, view);
}

void CFrame::onViewRemoved(CView* view)
{
    // The keys go back to the host with the view that took them (or the container holding it).
    if (focusView == view)
    {
        focusView = nullptr;
        if (window != nullptr)
            window->setTakesKeys(false);
    }
    removeIdleView(view);
    std::vector<IViewAddedRemovedObserver*> snapshot = observers;
    for (IViewAddedRemovedObserver* observer : snapshot)
        observer->onViewRemoved(this, view);
}

void CFrame::addIdleView(CView* view)
{
    if (std::find(idleViews.begin(), idleViews.end(), view) == idleViews.end())
        idleViews.push_back(view);
}

void CFrame::removeIdleView(CView* view)
{
    idleViews.erase(std::remove(idleViews.begin(), idleViews.end(), view), idleViews.end());
}

void CFrame::onWindowDraw(cairo_t* context, const zarn::platform::WindowRect& dirty)
{
    // The context covers the whole frame but is clipped to the dirty rect, and the tree is asked
    // to draw only that rect.
    const CRect rect(dirty.left, dirty.top, dirty.right, dirty.bottom);
    CDrawContext drawContext(context, size);
    drawContext.setClipRect(rect);
    remember();
    drawRect(&drawContext, rect);
    ++drawCount;
    forget();
}

void CFrame::onWindowMouseDown(double x, double y, uint32_t buttons)
{
    CPoint where(x, y);
    remember();
    // A press elsewhere takes the keyboard focus away (a text field then commits).
    if (focusView != nullptr)
    {
        // The press is tested in the focus view's own coordinates, edges included; a press outside
        // clears focus before the press is dispatched to the views.
        CPoint inFocus(x, y);
        focusView->frameToLocal(inFocus);
        if (!focusView->getViewSize().pointInsideInclusive(inFocus))
            setFocusView(nullptr);
    }
    onMouseDown(where, CButtonState(static_cast<int32_t>(buttons)));
    forget();
}

void CFrame::onWindowMouseUp(double x, double y, uint32_t buttons)
{
    CPoint where(x, y);
    remember();
    onMouseUp(where, CButtonState(static_cast<int32_t>(buttons)));
    forget();
}

void CFrame::onWindowMouseMoved(double x, double y, uint32_t buttons)
{
    CPoint where(x, y);
    remember();
    onMouseMoved(where, CButtonState(static_cast<int32_t>(buttons)));
    forget();
}

bool CFrame::onWindowMouseWheel(double x, double y, float distance, uint32_t buttons)
{
    CPoint where(x, y);
    remember();
    const bool used = onWheel(where, distance, CButtonState(static_cast<int32_t>(buttons)));
    forget();
    return used;
}

bool CFrame::onWindowKeyDown(uint32_t character, uint32_t virtualKey, uint32_t modifiers)
{
    if (focusView == nullptr)
        return false;
    // Modifiers outside kModifierMask are dropped; the view is held through the call, and only a
    // result above 0 counts as used.
    VstKeyCode key;
    key.character = character;
    key.virt = virtualKey;
    key.modifier = static_cast<int32_t>(modifiers) & kModifierMask;
    CView* view = focusView;
    view->remember();
    const bool used = view->onKeyDown(key) > 0;
    view->forget();
    return used;
}

} // namespace VSTGUI
