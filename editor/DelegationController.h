// A controller that hands every call to its parent controller; sub-controllers derive from it
// and take over only the calls they handle.
// Threads: UI thread only.
#pragma once

#include "vstgui/IController.h"

namespace VSTGUI {

// Each override forwards to the parent when there is one. Without a parent, each falls back to a
// neutral answer: 0 for a modifier click, the registered tag for a name, and null for listeners,
// views and sub-controllers.
class DelegationController : public IController
{
public:
    // Nothing here releases the parent; a null parent makes every call fall back as described
    // above.
    explicit DelegationController(IController* parent) : controller(parent) {}

    void valueChanged(CControl* control) override
    {
        if (controller)
            controller->valueChanged(control);
    }
    int32_t controlModifierClicked(CControl* control, CButtonState buttons) override
    {
        return controller ? controller->controlModifierClicked(control, buttons) : 0;
    }
    void controlBeginEdit(CControl* control) override
    {
        if (controller)
            controller->controlBeginEdit(control);
    }
    void controlEndEdit(CControl* control) override
    {
        if (controller)
            controller->controlEndEdit(control);
    }
    void controlTagWillChange(CControl* control) override
    {
        if (controller)
            controller->controlTagWillChange(control);
    }
    void controlTagDidChange(CControl* control) override
    {
        if (controller)
            controller->controlTagDidChange(control);
    }
    int32_t getTagForName(UTF8StringPtr name, int32_t registeredTag) const override
    {
        return controller ? controller->getTagForName(name, registeredTag) : registeredTag;
    }
    CControlListener* getControlListener(UTF8StringPtr controlTagName) override
    {
        return controller ? controller->getControlListener(controlTagName) : nullptr;
    }
    CView* createView(const UIAttributes& attributes, const IUIDescription* description) override
    {
        return controller ? controller->createView(attributes, description) : nullptr;
    }
    CView* verifyView(CView* view, const UIAttributes& attributes, const IUIDescription* description) override
    {
        // With no parent to verify the view, it is passed through unchanged rather than dropped.
        return controller ? controller->verifyView(view, attributes, description) : view;
    }
    IController* createSubController(UTF8StringPtr name, const IUIDescription* description) override
    {
        return controller ? controller->createSubController(name, description) : nullptr;
    }

protected:
    // Protected so a derived controller can reach the parent directly for the calls it does not
    // take over.
    IController* controller;
};

} // namespace VSTGUI
