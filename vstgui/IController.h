// Controllers: what the description asks while it builds views (tags, listeners, custom views,
// sub-controllers) and what it hands each finished view to (verifyView).
// Threads: UI thread only.
#pragma once

#include "vstgui/CControl.h"

namespace VSTGUI {

class UIAttributes;
class IUIDescription;

class IController : public CControlListener
{
public:
    // The tag for a control-tag name; `registeredTag` is what the description knows (-1 if none).
    virtual int32_t getTagForName(UTF8StringPtr name, int32_t registeredTag) const
    {
        (void)name;
        return registeredTag;
    }
    virtual CControlListener* getControlListener(UTF8StringPtr controlTagName)
    {
        (void)controlTagName;
        return this;
    }
    // A view of the controller's own for the node, before the class creators run; null for none.
    virtual CView* createView(const UIAttributes& attributes, const IUIDescription* description)
    {
        (void)attributes;
        (void)description;
        return nullptr;
    }
    // Every view built, after its attributes and children; returns the view to keep.
    virtual CView* verifyView(CView* view, const UIAttributes& attributes, const IUIDescription* description)
    {
        (void)attributes;
        (void)description;
        return view;
    }
    virtual IController* createSubController(UTF8StringPtr name, const IUIDescription* description)
    {
        (void)name;
        (void)description;
        return nullptr;
    }
};

} // namespace VSTGUI

namespace zarn::toolkit {

// Gives up a controller a view owned: a reference-counted one is released, any other deleted.
void releaseController(VSTGUI::IController* controller);

} // namespace zarn::toolkit
