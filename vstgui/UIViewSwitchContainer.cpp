#include "vstgui/UIViewSwitchContainer.h"

#include "vstgui/CFrame.h"
#include "vstgui/Log.h"
#include "vstgui/UIDescription.h"

#include <cmath>

namespace VSTGUI {

UIViewSwitchContainer::UIViewSwitchContainer(const CRect& size) : CViewContainer(size)
{
    setTransparency(true);
}

UIViewSwitchContainer::~UIViewSwitchContainer()
{
    removeAll(true);
    if (auto* object = dynamic_cast<CBaseObject*>(controller))
        object->forget();
    else
        delete controller;
}

void UIViewSwitchContainer::setController(IViewSwitchController* value)
{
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
    if (index == currentIndex && pendingIndex < 0)
        return;
    pendingIndex = index;
    setWantsIdle(true);
}

void UIViewSwitchContainer::onIdle()
{
    setWantsIdle(false);
    if (pendingIndex >= 0 && pendingIndex != currentIndex)
        setCurrentViewIndex(pendingIndex);
    pendingIndex = -1;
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
    if (!isAttached())
        return false;
    if (controller != nullptr)
        controller->switchContainerRemoved();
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
    if (index < 0 || index >= static_cast<int32_t>(templateNames.size()))
        return {};
    return templateNames[static_cast<size_t>(index)];
}

CMessageResult UIDescriptionViewSwitchController::notify(CBaseObject* sender, IdStringPtr message)
{
    if (sender != switchControl || switchControl == nullptr)
        return kMessageUnknown;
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
