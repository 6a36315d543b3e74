/*
 * Shows one page at a time, built on demand by a switch controller for an index, and can
 * cross-fade from the old page to the new one. Requests wait for idle: onIdle captures what is
 * drawn now, including any fade still running, into a cairo image, builds the new page, and
 * drawRect paints that image over it with falling opacity until animationTime milliseconds have
 * passed since its first frame. The container owns its controller. The description-backed
 * controller follows a control found by tag, maps its normalized value to one of its template
 * names, and refuses pages that would show inside themselves.
 */
#include "vstgui/UIViewSwitchContainer.h"

#include "vstgui/CFrame.h"
#include "vstgui/Log.h"
#include "vstgui/UIDescription.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace VSTGUI {

namespace {

// A replaceable time source for fades; while it is null, now() reads the steady clock.
UIViewSwitchContainer::TimePoint (*clockNow)() = nullptr;

UIViewSwitchContainer::TimePoint now()
{
    return clockNow != nullptr ? clockNow() : std::chrono::steady_clock::now();
}

} // namespace

void UIViewSwitchContainer::setClock(TimePoint (*value)())
{
    clockNow = value;
}

UIViewSwitchContainer::UIViewSwitchContainer(const CRect& size) : CViewContainer(size)
{
    setTransparency(true);
}

UIViewSwitchContainer::~UIViewSwitchContainer()
{
    endFade();
    removeAll(true);
    // The controller is owned: a reference-counted one is forgotten, any other is deleted. The
    // pages are removed first, so they go before it.
    if (auto* object = dynamic_cast<CBaseObject*>(controller))
        object->forget();
    else
        delete controller;
}

void UIViewSwitchContainer::setController(IViewSwitchController* value)
{
    // Without this check, setting the same controller again would release it and then keep the
    // dangling pointer.
    if (value == controller)
        return;
    if (auto* object = dynamic_cast<CBaseObject*>(controller))
        object->forget();
    else
        delete controller;
    controller = value;
}

void UIViewSwitchContainer::setCurrentViewIndex(int32_t index)
{
    endFade();
    showPage(index);
}

// A null page from the controller still empties the container and records the index. currentIndex
// is set before addView so that a nested switch building its pages while it attaches finds this
// container already reporting the new page, which the self-nesting check in createViewForIndex
// relies on.
void UIViewSwitchContainer::showPage(int32_t index)
{
    pendingIndex = -1;
    if (controller == nullptr)
        return;
    CView* page = controller->createViewForIndex(index);
    removeAll(true);
    currentIndex = index;
    if (page != nullptr)
    {
        // The page fills the container from its top left.
        CRect pageSize = page->getViewSize();
        pageSize.moveTo(0, 0);
        page->setViewSize(pageSize, false);
        page->setMouseableArea(pageSize);
        addView(page);
    }
    invalid();
}

void UIViewSwitchContainer::requestViewIndex(int32_t index)
{
    // Asking for the current page while another request waits stores the current index, and onIdle
    // then drops it, which cancels the waiting switch. A negative index, such as pageForValue
    // gives for zero pages, is ignored by onIdle.
    if (index == currentIndex && pendingIndex < 0)
        return;
    pendingIndex = index;
    setWantsIdle(true);
}

void UIViewSwitchContainer::onIdle()
{
    if (pendingIndex >= 0 && pendingIndex != currentIndex)
    {
        // A fade needs a page to fade from. The picture is taken before endFade so it still holds
        // the old overlay, and showPage is called instead of setCurrentViewIndex because that
        // would end the fade it just started. Any drawing during the capture that marks fadeDrawn
        // is undone by resetting it here.
        if (animationTime > 0 && controller != nullptr && !getChildren().empty())
        {
            // The picture includes a fade still running, so a quick second switch does not jump.
            cairo_surface_t* picture = drawnPage();
            endFade();
            fadingPage = picture;
            fadeDrawn = false;
            showPage(pendingIndex);
        }
        else
            setCurrentViewIndex(pendingIndex);
    }
    pendingIndex = -1;
    if (fadingPage != nullptr)
    {
        if (fadeProgress() >= 1.)
            endFade();
        invalid();
    }
    // Idle stays on only while a fade runs, so that each idle call redraws and ends the fade at
    // full progress.
    setWantsIdle(fadingPage != nullptr);
}

double UIViewSwitchContainer::fadeProgress() const
{
    // Progress stays at 0 until the first frame is drawn. For example, animationTime 200 ms and 50
    // ms elapsed give 0.25, so the old page is painted at alpha 0.75.
    if (animationTime <= 0)
        return 1.;
    if (!fadeDrawn)
        return 0.;
    const double elapsed = std::chrono::duration<double, std::milli>(now() - fadeStart).count();
    return std::clamp(elapsed / animationTime, 0., 1.);
}

void UIViewSwitchContainer::endFade()
{
    if (fadingPage != nullptr)
        cairo_surface_destroy(fadingPage);
    fadingPage = nullptr;
}

cairo_surface_t* UIViewSwitchContainer::drawnPage()
{
    // The image is the container's size rounded up, at least 1x1. The translation maps the
    // container's own rectangle to the image origin, so drawRect draws the children and any
    // running fade into it.
    const int width = static_cast<int>(std::ceil(size.getWidth()));
    const int height = static_cast<int>(std::ceil(size.getHeight()));
    cairo_surface_t* picture =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, width), std::max(1, height));
    cairo_t* cr = cairo_create(picture);
    {
        CDrawContext context(cr, CRect(0, 0, width, height));
        context.translate(CPoint(-size.left, -size.top));
        drawRect(&context, size);
    }
    cairo_destroy(cr);
    cairo_surface_flush(picture);
    return picture;
}

void UIViewSwitchContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CViewContainer::drawRect(context, updateRect);
    if (fadingPage == nullptr)
        return;
    // The old picture sits over the new page at the container's origin, clipped to the part of the
    // container being updated, and its opacity is scaled by the context's global alpha.
    CRect clip = updateRect;
    clip.bound(size);
    const double alpha = 1. - fadeProgress();
    if (clip.isEmpty() || alpha <= 0.)
        return;
    context->saveGlobalState();
    context->setClipRect(clip);
    cairo_t* cr = context->getCairo();
    cairo_set_source_surface(cr, fadingPage, size.left, size.top);
    cairo_paint_with_alpha(cr, alpha * context->getGlobalAlpha());
    context->restoreGlobalState();
    // The fade's time runs from the end of its first frame, however late building and drawing
    // the new page made that frame: a page type's first appearance on a loaded machine still fades.
    if (!fadeDrawn)
    {
        fadeDrawn = true;
        fadeStart = now();
    }
}

bool UIViewSwitchContainer::attached(CView* parent)
{
    if (!CViewContainer::attached(parent))
        return false;
    if (controller != nullptr)
        controller->switchContainerAttached();
    return true;
}

bool UIViewSwitchContainer::removed(CView* parent)
{
    // The controller hears of the removal before the base class handles it, and the fade picture
    // is freed so that nothing stays held while detached.
    if (!isAttached())
        return false;
    if (controller != nullptr)
        controller->switchContainerRemoved();
    endFade();
    return CViewContainer::removed(parent);
}

// ---------------------------------------------------------------------------------------------
UIDescriptionViewSwitchController::UIDescriptionViewSwitchController(UIViewSwitchContainer* container,
                                                                     const IUIDescription* description,
                                                                     IController* uiController)
    : container(container)
    , description(description)
    , uiController(uiController)
{}

UIDescriptionViewSwitchController::~UIDescriptionViewSwitchController()
{
    releaseSwitchControl();
}

// Maps a value to a page. With 3 pages, 0.5 gives floor(1.5) = 1, and 1.0 gives 3, which is capped
// to 2. A value at or below 0, or NaN, gives 0. Zero pages give -1.
int32_t UIDescriptionViewSwitchController::pageForValue(float normalized, int32_t pageCount)
{
    if (pageCount <= 0)
        return -1;
    if (!(normalized > 0.f))
        return 0;
    const double page = std::floor(static_cast<double>(normalized) * pageCount);
    return page >= pageCount - 1 ? pageCount - 1 : static_cast<int32_t>(page);
}

CControl* UIDescriptionViewSwitchController::findSwitchControl() const
{
    // A negative tag means no control is followed. Siblings of the container are searched first.
    if (switchControlTag < 0)
        return nullptr;
    if (auto* parent = dynamic_cast<CViewContainer*>(container->getParentView()))
        for (CView* sibling : parent->getChildren())
            if (auto* control = dynamic_cast<CControl*>(sibling))
                if (control->getTag() == switchControlTag)
                    return control;
    // Not beside the container: the first with the tag anywhere in the frame.
    CFrame* frame = container->getFrame();
    if (frame == nullptr)
        return nullptr;
    // A breadth-first queue: at each level, controls are matched before the containers below them
    // are searched.
    std::vector<CViewContainer*> pending{frame};
    while (!pending.empty())
    {
        CViewContainer* current = pending.front();
        pending.erase(pending.begin());
        for (CView* child : current->getChildren())
        {
            if (auto* control = dynamic_cast<CControl*>(child))
                if (control->getTag() == switchControlTag)
                    return control;
            if (auto* inner = dynamic_cast<CViewContainer*>(child))
                pending.push_back(inner);
        }
    }
    return nullptr;
}

void UIDescriptionViewSwitchController::releaseSwitchControl()
{
    if (switchControl != nullptr)
        switchControl->removeDependency(this);
    switchControl = nullptr;
}

void UIDescriptionViewSwitchController::switchContainerAttached()
{
    // The old dependency is dropped first, so a repeated attach does not register twice. With no
    // control, the first template is shown if there is one.
    releaseSwitchControl();
    switchControl = findSwitchControl();
    if (switchControl != nullptr)
    {
        switchControl->addDependency(this);
        container->setCurrentViewIndex(
            pageForValue(switchControl->getValueNormalized(), static_cast<int32_t>(templateNames.size())));
    }
    else if (!templateNames.empty())
        container->setCurrentViewIndex(0);
}

void UIDescriptionViewSwitchController::switchContainerRemoved()
{
    releaseSwitchControl();
}

CView* UIDescriptionViewSwitchController::createViewForIndex(int32_t index)
{
    if (description == nullptr || index < 0 || index >= static_cast<int32_t>(templateNames.size()))
        return nullptr;
    const std::string& name = templateNames[static_cast<size_t>(index)];
    // Pages are built when their switch is attached, outside the description's own check for
    // templates that place themselves: a page shown by an enclosing switch is refused here.
    int nesting = 0;
    // Counts the switch containers that enclose this one. A page is refused beyond kMaxNesting of
    // them, or when an enclosing description-backed switch is showing the same template, as when
    // template A holds a switch that lists A.
    for (CView* view = container->getParentView(); view != nullptr; view = view->getParentView())
    {
        auto* outer = dynamic_cast<UIViewSwitchContainer*>(view);
        if (outer == nullptr)
            continue;
        auto* controller = dynamic_cast<UIDescriptionViewSwitchController*>(outer->getController());
        if (++nesting > kMaxNesting || (controller != nullptr && controller->currentTemplateName() == name))
        {
            zarn::toolkit::logRefusal("page " + name + " would show inside itself");
            return nullptr;
        }
    }
    return description->createView(name.c_str(), uiController);
}

std::string UIDescriptionViewSwitchController::currentTemplateName() const
{
    const int32_t index = container->getCurrentViewIndex();
    // An empty name when no valid page is shown, which matches no template in the nesting check.
    if (index < 0 || index >= static_cast<int32_t>(templateNames.size()))
        return {};
    return templateNames[static_cast<size_t>(index)];
}

CMessageResult UIDescriptionViewSwitchController::notify(CBaseObject* sender, IdStringPtr message)
{
    if (sender != switchControl || switchControl == nullptr)
        return kMessageUnknown;
    // A control being destroyed is only forgotten, with no removeDependency call. A value change
    // only requests a page, so a run of changes makes a single switch at the next idle.
    if (message == CControl::kMessageDestroyed)
    {
        switchControl = nullptr;
        return kMessageNotified;
    }
    if (message == CControl::kMessageValueChanged)
    {
        container->requestViewIndex(
            pageForValue(switchControl->getValueNormalized(), static_cast<int32_t>(templateNames.size())));
        return kMessageNotified;
    }
    return kMessageUnknown;
}

} // namespace VSTGUI
