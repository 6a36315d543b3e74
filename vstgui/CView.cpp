/*
 * Provides the base view and the view container that hold a tree of views. A view keeps counted
 * references to its bitmaps, a parent pointer and a frame pointer. attached and removed register
 * it with the frame for idle calls and for add and remove notices. A container keeps its children
 * in order: it draws them first to last, clipped and translated into its own coordinates, and it
 * routes mouse and wheel events last to first, so the topmost view gets them first. The view that
 * took a press (mouseDownView) receives the following moves, the release and any cancel. Each call
 * into a child is wrapped in remember/forget so that a child can remove itself mid-call.
 */
#include "vstgui/CView.h"

#include "vst3/FObject.h"
#include "vstgui/CBitmap.h"
#include "vstgui/CDrawContext.h"
#include "vstgui/CFrame.h"
#include "vstgui/IController.h"

#include <algorithm>

namespace zarn::toolkit {

void releaseController(VSTGUI::IController* controller)
{
    // A null controller is a no-op.
    if (controller == nullptr)
        return;
    // The controller is freed by whichever ownership scheme it belongs to: reference release for
    // FObject, forget for CBaseObject, and plain delete otherwise.
    if (auto* object = dynamic_cast<Steinberg::FObject*>(controller))
        object->release();
    else if (auto* base = dynamic_cast<VSTGUI::CBaseObject*>(controller))
        base->forget();
    else
        delete controller;
}

} // namespace zarn::toolkit

namespace VSTGUI {

// ---------------------------------------------------------------------------------------------
CView::CView(const CRect& size) : size(size), mouseableArea(size) {}

// The copy shares the bitmaps and so takes its own references. Parent links, attachment and the
// owned controller are not taken from other.
CView::CView(const CView& other)
    : CBaseObject(other)
    , size(other.size)
    , mouseableArea(other.mouseableArea)
    , background(other.background)
    , disabledBackground(other.disabledBackground)
    , visible(other.visible)
    , mouseEnabled(other.mouseEnabled)
    , transparent(other.transparent)
    , wantsFocus(other.wantsFocus)
    , wantsIdle(other.wantsIdle)
{
    if (background != nullptr)
        background->remember();
    if (disabledBackground != nullptr)
        disabledBackground->remember();
}

CView::~CView()
{
    if (background != nullptr)
        background->forget();
    if (disabledBackground != nullptr)
        disabledBackground->forget();
    zarn::toolkit::releaseController(ownedController);
}

void CView::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getDrawBackground())
        bitmap->draw(context, size);
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect& updateRect)
{
    (void)updateRect;
    draw(context);
}

void CView::setDirty(bool state)
{
    dirty = state;
}

void CView::invalid()
{
    // The dirty flag is cleared because the whole area is about to be repainted.
    setDirty(false);
    invalidRect(size);
}

void CView::invalidRect(const CRect& rect)
{
    // The rect is in the parent's coordinates. Hidden or parentless views request nothing.
    if (parentView != nullptr && isVisible())
        static_cast<CViewContainer*>(parentView)->invalidChildRect(rect);
}

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseCancel()
{
    return kMouseEventNotImplemented;
}

bool CView::onWheel(const CPoint&, const float&, const CButtonState&)
{
    return false;
}

int32_t CView::onKeyDown(VstKeyCode&)
{
    return -1;
}

int32_t CView::onKeyUp(VstKeyCode&)
{
    return -1;
}

bool CView::hitTest(const CPoint& where, const CButtonState&)
{
    return mouseableArea.pointInsideInclusive(where);
}

void CView::setViewSize(const CRect& rect, bool invalidate)
{
    if (invalidate)
        invalidRect(size);
    size = rect;
    // The mouseable area is reset to the new bounds.
    mouseableArea = rect;
    if (invalidate)
        invalidRect(size);
}

CPoint& CView::frameToLocal(CPoint& point) const
{
    // A point in frame coordinates becomes one in this view's parent coordinates.
    if (parentView != nullptr)
        return parentView->frameToLocal(point);
    return point;
}

CPoint& CView::localToFrame(CPoint& point) const
{
    if (parentView != nullptr)
        return parentView->localToFrame(point);
    return point;
}

void CView::setVisible(bool state)
{
    if (visible == state)
        return;
    // The old area is invalidated before hiding, because invalidRect ignores views that are not
    // visible.
    if (!state)
        invalidRect(size);
    visible = state;
    if (state)
        invalidRect(size);
}

void CView::setTransparency(bool state)
{
    transparent = state;
}

void CView::setWantsIdle(bool state)
{
    if (wantsIdle == state)
        return;
    wantsIdle = state;
    // Idle registration happens only while the view is attached to a frame. Otherwise attached
    // registers the view later.
    if (parentFrame != nullptr && attachedFlag)
    {
        if (state)
            parentFrame->addIdleView(this);
        else
            parentFrame->removeIdleView(this);
    }
}

void CView::setBackground(CBitmap* bitmap)
{
    if (zarn::toolkit::exchangeReference(background, bitmap))
        setDirty(true);
}

void CView::setDisabledBackground(CBitmap* bitmap)
{
    if (zarn::toolkit::exchangeReference(disabledBackground, bitmap))
        setDirty(true);
}

CBitmap* CView::getDrawBackground() const
{
    // The disabled image replaces the normal one only when it exists and the mouse is disabled.
    if (disabledBackground != nullptr && !mouseEnabled)
        return disabledBackground;
    return background;
}

bool CView::attached(CView* parent)
{
    // Attaching twice is refused, so idle registration and the frame notice happen once.
    if (attachedFlag)
        return false;
    parentView = parent;
    parentFrame = parent != nullptr ? parent->getFrame() : nullptr;
    attachedFlag = true;
    if (parentFrame != nullptr)
    {
        if (wantsIdle)
            parentFrame->addIdleView(this);
        parentFrame->onViewAdded(this);
    }
    return true;
}

bool CView::removed(CView* parent)
{
    (void)parent;
    if (!attachedFlag)
        return false;
    if (parentFrame != nullptr)
    {
        parentFrame->removeIdleView(this);
        parentFrame->onViewRemoved(this);
    }
    attachedFlag = false;
    parentView = nullptr;
    parentFrame = nullptr;
    return true;
}

void CView::setOwnedController(IController* controller)
{
    // Setting the same controller again must not release the one still held.
    if (controller == ownedController)
        return;
    zarn::toolkit::releaseController(ownedController);
    ownedController = controller;
}

// ---------------------------------------------------------------------------------------------
CViewContainer::CViewContainer(const CRect& size) : CView(size) {}

CViewContainer::~CViewContainer()
{
    // Every remaining child is detached and loses this container's reference.
    removeAll(true);
}

bool CViewContainer::addView(CView* view)
{
    // Rejects null, the container itself, a view that already has a parent, and duplicates.
    if (view == nullptr || view == this || view->parentView != nullptr ||
        std::find(children.begin(), children.end(), view) != children.end())
        return false;
    // Later children draw on top and are hit first.
    children.push_back(view);
    if (isAttached())
        view->attached(this);
    else
        view->parentView = this; // so frameToLocal works while a tree is being built
    view->invalid();
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    auto it = std::find(children.begin(), children.end(), view);
    if (it == children.end())
        return false;
    // The area is invalidated while the view still has its parent, since invalidRect needs one.
    view->invalid();
    // If the view holds the mouse, its gesture is cancelled before it leaves.
    cancelMouseDownView(view);
    children.erase(it);
    if (view->isAttached())
        view->removed(this);
    view->parentView = nullptr;
    if (withForget)
        view->forget();
    return true;
}

bool CViewContainer::removeAll(bool withForget)
{
    if (mouseDownView != nullptr)
        cancelMouseDownView(mouseDownView);
    while (!children.empty())
    {
        CView* view = children.back();
        children.pop_back();
        if (view->isAttached())
            view->removed(this);
        view->parentView = nullptr;
        if (withForget)
            view->forget();
    }
    return true;
}

CView* CViewContainer::getView(int32_t index) const
{
    // An out-of-range index gives null instead of reading past the list.
    if (index < 0 || index >= getNbViews())
        return nullptr;
    return children[static_cast<size_t>(index)];
}

bool CViewContainer::isChild(const CView* view, bool deep) const
{
    for (CView* child : children)
    {
        if (child == view)
            return true;
        if (deep)
            if (auto* container = dynamic_cast<CViewContainer*>(child))
                if (container->isChild(view, true))
                    return true;
    }
    return false;
}

void CViewContainer::setBackgroundColor(const CColor& color)
{
    backgroundColor = color;
    setDirty(true);
}

void CViewContainer::setBackgroundColorDrawStyle(CDrawStyle style)
{
    backgroundColorDrawStyle = style;
    setDirty(true);
}

void CViewContainer::draw(CDrawContext* context)
{
    drawRect(context, size);
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& updateRect)
{
    (void)updateRect;
    // The context is translated to the container's origin, so the background fills from 0,0.
    const CRect local(0, 0, size.getWidth(), size.getHeight());
    if (!transparent)
    {
        context->setFillColor(backgroundColor);
        context->setFrameColor(backgroundColor);
        context->setLineWidth(1);
        context->drawRect(local, backgroundColorDrawStyle);
    }
    if (CBitmap* bitmap = getDrawBackground())
        bitmap->draw(context, local);
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // updateRect is in the parent's coordinates; children draw in ours.
    CRect clip = updateRect;
    // Example: size (10,20,110,120) and an update (0,0,50,50) clip to (10,20,50,50), which is
    // (0,0,40,30) locally.
    clip.bound(size);
    if (clip.isEmpty())
        return;
    context->saveGlobalState();
    context->translate(size.getTopLeft());
    CRect localClip = clip;
    localClip.offset(-size.left, -size.top);
    context->setClipRect(localClip);
    drawBackgroundRect(context, localClip);
    for (CView* child : children)
    {
        if (!child->isVisible() || !child->getViewSize().rectOverlap(localClip))
            continue;
        // The state is saved per child so that one child's clip or drawing state cannot leak into
        // the next.
        context->saveGlobalState();
        CRect childClip = child->getViewSize();
        childClip.bound(localClip);
        context->setClipRect(childClip);
        child->drawRect(context, childClip);
        context->restoreGlobalState();
    }
    context->restoreGlobalState();
    // The base flag is cleared directly, whatever setDirty override a subclass has.
    CView::setDirty(false);
}

void CViewContainer::invalidChildRect(const CRect& rect)
{
    CRect r = rect;
    // A child rect is converted into the parent's coordinates. Example: (5,5,15,15) in a container
    // at (100,50) becomes (105,55,115,65), bounded by the container.
    r.offset(size.left, size.top);
    r.bound(size);
    if (!r.isEmpty())
        invalidRect(r);
}

void CViewContainer::cancelMouseDownView(CView* view)
{
    if (mouseDownView != view || view == nullptr)
        return;
    // A view that goes while it holds the mouse ends its gesture (no edit is left open).
    mouseDownView = nullptr;
    // The reference keeps the view alive while its own cancel handler runs.
    view->remember();
    view->onMouseCancel();
    view->forget();
}

void CViewContainer::forgetMouseDownView(const CView* view)
{
    if (mouseDownView == view)
        mouseDownView = nullptr;
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    CPoint local(where.x - size.left, where.y - size.top);
    // Reverse order gives the topmost child the first chance.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        if (!child->isVisible() || !child->getMouseEnabled() || !child->hitTest(local, buttons))
            continue;
        child->remember();
        CPoint childWhere = local;
        const CMouseEventResult result = child->onMouseDown(childWhere, buttons);
        // The handler may have removed the child, so membership is checked again before the result
        // is acted on.
        const bool stillChild = std::find(children.begin(), children.end(), child) != children.end();
        child->forget();
        if (result == kMouseEventNotHandled || result == kMouseEventNotImplemented)
        {
            // An unhandled press on a child that removed itself stops the search instead of
            // reaching views beneath.
            if (!stillChild)
                return kMouseEventNotHandled;
            continue;
        }
        // Only a plain handled result captures the mouse; the other handled results are returned
        // without capture.
        if (result == kMouseEventHandled && stillChild)
            mouseDownView = child;
        return result;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    CView* view = mouseDownView;
    if (view == nullptr)
        return kMouseEventNotHandled;
    // The capture is released before the child's handler runs, so a nested event cannot reach it
    // twice.
    mouseDownView = nullptr;
    CPoint local(where.x - size.left, where.y - size.top);
    view->remember();
    view->onMouseUp(local, buttons);
    view->forget();
    return kMouseEventHandled;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CView* view = mouseDownView;
    CPoint local(where.x - size.left, where.y - size.top);
    if (view == nullptr)
    {
        // No view holds the mouse and no button is down: the move goes to the topmost view under
        // the pointer (a drag begun outside every view reaches none).
        if (buttons.getButtonState() != 0)
            return kMouseEventNotHandled;
        for (auto it = children.rbegin(); it != children.rend(); ++it)
        {
            CView* child = *it;
            if (!child->isVisible() || !child->getMouseEnabled() || !child->hitTest(local, buttons))
                continue;
            child->remember();
            const CMouseEventResult result = child->onMouseMoved(local, buttons);
            child->forget();
            return result;
        }
        return kMouseEventNotHandled;
    }
    view->remember();
    const CMouseEventResult result = view->onMouseMoved(local, buttons);
    view->forget();
    // Any result other than handled or not implemented drops the capture.
    if (result != kMouseEventHandled && result != kMouseEventNotImplemented)
    {
        forgetMouseDownView(view);
        return kMouseEventNotHandled;
    }
    return kMouseEventHandled;
}

CMouseEventResult CViewContainer::onMouseCancel()
{
    CView* view = mouseDownView;
    // The capture is cleared whether or not a view held it.
    mouseDownView = nullptr;
    if (view == nullptr)
        return kMouseEventNotHandled;
    view->remember();
    view->onMouseCancel();
    view->forget();
    return kMouseEventHandled;
}

bool CViewContainer::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons)
{
    CPoint local(where.x - size.left, where.y - size.top);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        if (!child->isVisible() || !child->getMouseEnabled() || !child->hitTest(local, buttons))
            continue;
        child->remember();
        const bool used = child->onWheel(local, distance, buttons);
        child->forget();
        // The first child that uses the wheel stops the search. Unused scrolls fall through to the
        // children beneath.
        if (used)
            return true;
    }
    return false;
}

bool CViewContainer::attached(CView* parent)
{
    if (!CView::attached(parent))
        return false;
    // A child's attach may add or remove views; walk a copy.
    std::vector<CView*> snapshot = children;
    // A child gets attached only if it is still present and not already attached.
    for (CView* child : snapshot)
        if (std::find(children.begin(), children.end(), child) != children.end() && !child->isAttached())
            child->attached(this);
    return true;
}

bool CViewContainer::removed(CView* parent)
{
    if (!isAttached())
        return false;
    // The capture is dropped without a cancel call.
    mouseDownView = nullptr;
    for (CView* child : children)
        if (child->isAttached())
        {
            child->removed(this);
            // parentView is put back after removal so that detached children still convert
            // coordinates through this container.
            child->parentView = this;
        }
    return CView::removed(parent);
}

CPoint& CViewContainer::frameToLocal(CPoint& point) const
{
    // Into this container's own coordinates: first into its parent's, then subtract its origin.
    if (parentView != nullptr)
        parentView->frameToLocal(point);
    // Example: a container at (100,50) under a root at the origin turns frame point (130,70) into
    // (30,20).
    point.offset(-size.left, -size.top);
    return point;
}

CPoint& CViewContainer::localToFrame(CPoint& point) const
{
    point.offset(size.left, size.top);
    if (parentView != nullptr)
        parentView->localToFrame(point);
    return point;
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        if (!child->isVisible() || !child->getViewSize().pointInsideInclusive(where))
            continue;
        if (deep)
            if (auto* container = dynamic_cast<CViewContainer*>(child))
            {
                CPoint inner(where.x - child->getViewSize().left, where.y - child->getViewSize().top);
                // If no inner view contains the point, the container itself is returned.
                if (CView* found = container->getViewAt(inner, true))
                    return found;
            }
        return child;
    }
    return nullptr;
}

void CViewContainer::invalidateDirtyViews()
{
    if (!isVisible())
        return;
    // The loop walks a copy so that changes to the child list during invalidation do not disturb
    // it.
    std::vector<CView*> snapshot = children;
    for (CView* child : snapshot)
    {
        if (!child->isVisible())
            continue;
        if (auto* container = dynamic_cast<CViewContainer*>(child))
        {
            // The base flag is read directly. The container is then searched whether or not it was
            // dirty itself.
            if (container->CView::isDirty())
                container->invalid();
            container->invalidateDirtyViews();
        }
        else if (child->isDirty())
            child->invalid();
    }
}

} // namespace VSTGUI
