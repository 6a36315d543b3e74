/*
 * Implements the LCD sub-controller. The selection tracks which list parameter the selector picks,
 * and update() copies that parameter's value into the knob and text edit and its title and
 * position into the labels. Views are captured in verifyView as the editor builds them, and each
 * capture runs an update so the view shows the current state at once. Knob gestures become a
 * begin, perform and end edit of the shown parameter, wrapped in a group edit. Other controls go
 * to the parent.
 */
#include "editor/LCDController.h"

#include "editor/CKnobVyk.h"
#include "vst3/UString.h"
#include "vstgui/CKnob.h"
#include "vstgui/CParamDisplay.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace VSTGUI {

using Steinberg::FUnknown;
using Steinberg::int32;
using Steinberg::Vst::Parameter;

namespace {

// A parameter title (UTF-16, at most 128 units, NUL-terminated) as UTF-8.
std::string titleAsUtf8(const Steinberg::String128 title)
{
    // Copied into a zeroed 129-unit buffer, so the converter always finds a terminator even when
    // the title fills all 128 units.
    Steinberg::char16 terminated[129] = {};
    for (int i = 0; i < 128 && title[i] != 0; ++i)
        terminated[i] = title[i];
    Steinberg::char8 text[4 * 128 + 1]; // a unit gives at most three bytes, a pair four
    Steinberg::utf16ToUtf8(text, sizeof text, terminated);
    return text;
}

} // namespace

LCDController::LCDController(IController* parent, Steinberg::Vst::ParameterContainer* parameterList,
                             Parameter* selectorParameter, Steinberg::Vst::EditController* editController)
    : DelegationController(parent)
    , editController(editController)
    , selection(parameterList, selectorParameter, this)
{}

LCDController::~LCDController()
{
    // The list is moved out first, so a knob that calls back into knobGone during
    // removeLcdController changes the emptied member, not the vector being looped over.
    const std::vector<CKnobVyk*> wheels = std::move(wheelKnobs);
    wheelKnobs.clear();
    for (CKnobVyk* wheel : wheels)
        wheel->removeLcdController(this);
}

void LCDController::attachedToKnob(CKnobVyk* wheel)
{
    // Null and repeated knobs are ignored, so each knob is listed once.
    if (wheel && std::find(wheelKnobs.begin(), wheelKnobs.end(), wheel) == wheelKnobs.end())
        wheelKnobs.push_back(wheel);
}

void LCDController::knobGone(CKnobVyk* wheel)
{
    wheelKnobs.erase(std::remove(wheelKnobs.begin(), wheelKnobs.end(), wheel), wheelKnobs.end());
}

void LCDController::refresh()
{
    // A refresh that lands on the same parameter stops here, so redrawing the wheel costs no view
    // updates.
    if (!selection.refresh())
        return;
    // Blanked first; if the new selection has no parameter, update returns at once and the label
    // stays blank.
    if (indexLabel)
        indexLabel->setText(" ");
    retagTextEdit();
    update(selection.current(), Steinberg::IDependent::kChanged);
}

void LCDController::retagTextEdit()
{
    Parameter* current = selection.current();
    if (!textEdit || !current)
        return;
    // The edit's tag becomes the parameter id and its maximum the step count, which update uses to
    // choose plain or normalized display.
    textEdit->setTag(static_cast<int32_t>(current->getInfo().id));
    textEdit->setMax(zarn::lcd::textEditMaximum(current->getInfo().stepCount));
}

void LCDController::update(FUnknown* changedUnknown, int32)
{
    // Reached through the parameter's dependents and directly with selection.current(); a null or
    // non-Parameter argument does nothing.
    Parameter* parameter = Steinberg::FCast<Parameter>(changedUnknown);
    if (!parameter)
        return;
    const double normalized = parameter->getNormalized();
    if (knob)
    {
        knob->setValue(static_cast<float>(normalized));
        knob->invalid();
    }
    if (textEdit)
    {
        // A maximum above 1 marks a stepped parameter, so the edit shows the plain value (for
        // example 3 on a 7-step parameter); otherwise it shows the normalized value.
        if (textEdit->getMax() > 1.0f)
            textEdit->setValue(static_cast<float>(parameter->toPlain(normalized)));
        else
            textEdit->setValue(static_cast<float>(normalized));
        textEdit->invalid();
    }
    if (nameLabel)
    {
        // The title always comes from the current selection, not from the object that changed.
        if (Parameter* current = selection.current())
            nameLabel->setText(titleAsUtf8(current->getInfo().title));
        nameLabel->invalid();
    }
    if (indexLabel)
    {
        indexLabel->setText(selection.indexText());
        indexLabel->invalid();
    }
}

bool LCDController::isTypeOf(Steinberg::FClassID name, bool askBaseClass) const
{
    // True for this class id, and for FObject's only when base classes are asked about.
    if (Steinberg::classIDsEqual(name, getFClassID()))
        return true;
    return askBaseClass && Steinberg::classIDsEqual(name, FObject::getFClassID());
}

CView* LCDController::verifyView(CView* view, const UIAttributes&, const IUIDescription*)
{
    // A view may match several casts; each match is captured, and a later view of the same kind
    // replaces the earlier one.
    if (auto* animKnob = dynamic_cast<CAnimKnob*>(view))
    {
        knob = animKnob;
        knob->setListener(this);
        update(selection.current(), Steinberg::IDependent::kChanged);
    }
    if (auto* edit = dynamic_cast<CTextEdit*>(view))
    {
        textEdit = edit;
        retagTextEdit();
        update(selection.current(), Steinberg::IDependent::kChanged);
    }
    if (auto* label = dynamic_cast<CTextLabel*>(view))
    {
        const char* text = label->getText();
        // Labels are recognised by their placeholder text from the description; any other label is
        // left alone.
        if (text && std::strcmp(text, "LCD Control Name") == 0)
        {
            nameLabel = label;
            update(selection.current(), Steinberg::IDependent::kChanged);
        }
        else if (text && std::strcmp(text, "1/N") == 0)
        {
            indexLabel = label;
            update(selection.current(), Steinberg::IDependent::kChanged);
        }
    }
    return view;
}

void LCDController::controlBeginEdit(CControl* control)
{
    // Any control other than the captured knob, and every control before a knob is captured, goes
    // to the parent.
    if (!knob || control != knob)
    {
        DelegationController::controlBeginEdit(control);
        return;
    }
    if (Parameter* current = selection.current(); current && editController)
    {
        // The group edit wraps the parameter edit; controlEndEdit closes the two in reverse order.
        editController->startGroupEdit();
        editController->beginEdit(current->getInfo().id);
    }
}

void LCDController::valueChanged(CControl* control)
{
    if (!knob || control != knob)
    {
        DelegationController::valueChanged(control);
        return;
    }
    if (Parameter* current = selection.current(); current && editController)
    {
        const Steinberg::Vst::ParamID id = current->getInfo().id;
        editController->performEdit(id, knob->getValue());
        // Shown at once, without waiting for the host: the parameter tells this controller.
        static_cast<Steinberg::Vst::IEditController*>(editController)
            ->setParamNormalized(id, knob->getValue());
    }
}

void LCDController::controlEndEdit(CControl* control)
{
    if (!knob || control != knob)
    {
        DelegationController::controlEndEdit(control);
        return;
    }
    if (Parameter* current = selection.current(); current && editController)
    {
        // Ends the parameter edit before the group, mirroring controlBeginEdit.
        editController->endEdit(current->getInfo().id);
        editController->finishGroupEdit();
    }
}

} // namespace VSTGUI
