// What the editor layer builds for the Processor's editor delegate (registered by the module, as
// the framework sits below this layer): the framework's custom views and its LCD and pad
// sub-controllers.
// Threads: UI thread (while an editor's views are built).
#pragma once

#include <string>

class CControlList;

namespace Steinberg::Vst {
class EditController;
class Parameter;
class ParameterContainer;
} // namespace Steinberg::Vst

namespace VSTGUI {
class CKnobVyk;
class CView;
class IController;
class IUIDescription;
class UIAttributes;
} // namespace VSTGUI

namespace zarn {

// A framework view for the name (kick button, XY pad, knob, slider switch, meter), null otherwise.
VSTGUI::CView* makeFrameworkView(const std::string& name, const VSTGUI::UIAttributes& attributes,
                                 const VSTGUI::IUIDescription* description, const CControlList* controls,
                                 VSTGUI::CKnobVyk** alphaWheelKnob);

// An LCD controller over the list, attached to the wheel knob when there is one. Null without the
// selector or the value parameter, and for an empty list, where it would have nothing to show.
VSTGUI::IController* makeLcdController(VSTGUI::IController* parent,
                                       Steinberg::Vst::ParameterContainer* lcdParameters,
                                       Steinberg::Vst::Parameter* selector, Steinberg::Vst::Parameter* value,
                                       Steinberg::Vst::EditController* controller,
                                       VSTGUI::CKnobVyk* alphaWheelKnob);

// The pad sub-controller on two parameters; null when either is missing.
VSTGUI::IController* makePadController(VSTGUI::IController* parent,
                                       Steinberg::Vst::EditController* controller,
                                       Steinberg::Vst::Parameter* x, Steinberg::Vst::Parameter* y);

} // namespace zarn
