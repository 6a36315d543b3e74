/*
 * Adapts a UI description to the framework view factory and builds the LCD and pad
 * sub-controllers, refusing each one when a parameter it needs is missing. makeFrameworkView wraps
 * the attributes and description in a DescriptionNode that lives only for one createFrameworkView
 * call. makeLcdController also hooks the new controller onto the editor's alpha-wheel knob, when
 * one was made, so that the knob can refresh it.
 */
#include "editor/FrameworkMakers.h"

#include "editor/CKnobVyk.h"
#include "editor/CPadControllerVyk.h"
#include "editor/FrameworkViews.h"
#include "editor/LCDController.h"
#include "vstgui/UIDescription.h"

namespace zarn {

using namespace VSTGUI;

namespace {

// A description node as the framework views read it; without a description a tag reads -1,
// a listener none and a colour stays as it was.
class DescriptionNode : public FrameworkViewNode
{
public:
    DescriptionNode(const UIAttributes& attributes, const IUIDescription* description)
        : attributes(attributes)
        , description(description)
    {}
    const std::string* attribute(const char* name) const override
    {
        return attributes.getAttributeValue(name);
    }
    int32_t tagForName(const char* tagName) const override
    {
        return description ? description->getTagForName(tagName) : -1;
    }
    CControlListener* listenerForName(const char* tagName) const override
    {
        return description ? description->getControlListener(tagName) : nullptr;
    }
    bool colorForName(const char* colorName, CColor& color) const override
    {
        return description && description->getColor(colorName, color);
    }

private:
    // Held by reference to the caller's attributes, so the node must not outlive the
    // makeFrameworkView call that builds it.
    const UIAttributes& attributes;
    const IUIDescription* description;
};

} // namespace

CView* makeFrameworkView(const std::string& name, const UIAttributes& attributes,
                         const IUIDescription* description, const CControlList* controls,
                         CKnobVyk** alphaWheelKnob)
{
    return createFrameworkView(name, DescriptionNode(attributes, description), controls, alphaWheelKnob);
}

IController* makeLcdController(IController* parent, Steinberg::Vst::ParameterContainer* lcdParameters,
                               Steinberg::Vst::Parameter* selector, Steinberg::Vst::Parameter* value,
                               Steinberg::Vst::EditController* controller, CKnobVyk* alphaWheelKnob)
{
    // Every check comes before the allocation, so a null return leaves nothing to free.
    if (!selector || !value || !lcdParameters || lcdParameters->getParameterCount() <= 0)
        return nullptr;
    auto* lcd = new LCDController(parent, lcdParameters, selector, controller);
    // With no wheel knob the controller is still returned; it is just attached to no knob.
    if (alphaWheelKnob)
        alphaWheelKnob->addLcdController(lcd);
    return lcd;
}

IController* makePadController(IController* parent, Steinberg::Vst::EditController* controller,
                               Steinberg::Vst::Parameter* x, Steinberg::Vst::Parameter* y)
{
    if (!x || !y)
        return nullptr;
    return new CPadControllerVyk(parent, controller, x, y);
}

} // namespace zarn
