#pragma once
// The framework's own custom views and sub-controllers are built by the editor layer, which sits
// above this one: the module registers its makers here, and the Processor's editor delegate calls
// them. Without a maker the matching branch yields no view (the node's own class is built).

#include <string>

class CControlList;

namespace Steinberg::Vst {
class EditController;
class Parameter;
class ParameterContainer;
} // namespace Steinberg::Vst

namespace VSTGUI {
class CView;
class CKnobVyk;
class IController;
class IUIDescription;
class UIAttributes;
} // namespace VSTGUI

namespace zarn {

struct EditorMakers
{
    // A kick button, XY pad, switch or alpha-wheel knob, slider switch or meter for a framework
    // name; null for any other. Meters bind to `controls` when it is given. Each alpha-wheel knob
    // made is written to `alphaWheelKnob`.
    VSTGUI::CView* (*frameworkView)(const std::string& name, const VSTGUI::UIAttributes& attributes,
                                    const VSTGUI::IUIDescription* description, const CControlList* controls,
                                    VSTGUI::CKnobVyk** alphaWheelKnob) = nullptr;
    // The LCD sub-controller over `lcdParameters`, appended to `alphaWheelKnob` when there is one.
    VSTGUI::IController* (*lcdController)(VSTGUI::IController* parent,
                                          Steinberg::Vst::ParameterContainer* lcdParameters,
                                          Steinberg::Vst::Parameter* selector,
                                          Steinberg::Vst::Parameter* value,
                                          Steinberg::Vst::EditController* controller,
                                          VSTGUI::CKnobVyk* alphaWheelKnob) = nullptr;
    // The framework's pad sub-controller on two parameters that both exist.
    VSTGUI::IController* (*padController)(VSTGUI::IController* parent,
                                          Steinberg::Vst::EditController* controller,
                                          Steinberg::Vst::Parameter* x,
                                          Steinberg::Vst::Parameter* y) = nullptr;
};

// Any thread, before editors open; a later call replaces the makers.
void setEditorMakers(const EditorMakers& makers);
const EditorMakers& editorMakers();

} // namespace zarn
