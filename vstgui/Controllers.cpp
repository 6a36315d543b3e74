/*
 * Connects UI controls to VST 3 parameters. DelegationController passes each IController call on
 * to a wrapped controller. ParameterChangeListener binds one parameter to a list of controls: it
 * watches the parameter as a dependent, writes each new value into every control, and passes edit
 * gestures and values on to the edit controller. PadController builds on the delegation to bind
 * one XY pad to an x and a y parameter. It packs the two values into the pad's value with CXYPad's
 * static helpers and wraps the pad's gestures in a group edit. Parameters are held with
 * addRef/release, controls with remember/forget.
 */
#include "vstgui/Controllers.h"

#include "vst3/EditController.h"
#include "vst3/Parameter.h"
#include "vst3/StringListParameter.h"
#include "vst3/UString.h"
#include "vstgui/COptionMenu.h"
#include "vstgui/CParamDisplay.h"
#include "vstgui/CXYPad.h"

#include <algorithm>

namespace VSTGUI {

using Steinberg::Vst::ParamValue;

// ---------------------------------------------------------------------------------------------
void DelegationController::valueChanged(CControl* control)
{
    // Each forwarder passes the call on when a wrapped controller exists. Without one, the answers
    // are neutral: 0, the registered tag, null, or the view unchanged.
    if (controller != nullptr)
        controller->valueChanged(control);
}

int32_t DelegationController::controlModifierClicked(CControl* control, CButtonState buttons)
{
    return controller != nullptr ? controller->controlModifierClicked(control, buttons) : 0;
}

void DelegationController::controlBeginEdit(CControl* control)
{
    if (controller != nullptr)
        controller->controlBeginEdit(control);
}

void DelegationController::controlEndEdit(CControl* control)
{
    if (controller != nullptr)
        controller->controlEndEdit(control);
}

void DelegationController::controlTagWillChange(CControl* control)
{
    if (controller != nullptr)
        controller->controlTagWillChange(control);
}

void DelegationController::controlTagDidChange(CControl* control)
{
    if (controller != nullptr)
        controller->controlTagDidChange(control);
}

int32_t DelegationController::getTagForName(UTF8StringPtr name, int32_t registeredTag) const
{
    return controller != nullptr ? controller->getTagForName(name, registeredTag) : registeredTag;
}

CControlListener* DelegationController::getControlListener(UTF8StringPtr name)
{
    return controller != nullptr ? controller->getControlListener(name) : nullptr;
}

CView* DelegationController::createView(const UIAttributes& attributes, const IUIDescription* description)
{
    return controller != nullptr ? controller->createView(attributes, description) : nullptr;
}

CView* DelegationController::verifyView(CView* view, const UIAttributes& attributes,
                                        const IUIDescription* description)
{
    return controller != nullptr ? controller->verifyView(view, attributes, description) : view;
}

IController* DelegationController::createSubController(UTF8StringPtr name, const IUIDescription* description)
{
    return controller != nullptr ? controller->createSubController(name, description) : nullptr;
}

// ---------------------------------------------------------------------------------------------
ParameterChangeListener::ParameterChangeListener(Steinberg::Vst::EditController* editController,
                                                 Steinberg::Vst::Parameter* parameter, CControl* control)
    : editController(editController)
    , parameter(parameter)
{
    // Holds a reference to the parameter and registers as its dependent, so update runs when the
    // parameter changes; the destructor undoes both.
    if (parameter != nullptr)
    {
        parameter->addRef();
        parameter->addDependent(this);
    }
    if (control != nullptr)
        addControl(control);
}

ParameterChangeListener::~ParameterChangeListener()
{
    if (parameter != nullptr)
    {
        parameter->removeDependent(this);
        parameter->release();
    }
    // Drops the references that addControl took, one per listed control.
    for (CControl* control : controls)
        control->forget();
}

Steinberg::Vst::ParamID ParameterChangeListener::getParameterID() const
{
    // Without a parameter a fixed id comes back; the edit methods check for the parameter first,
    // so they never send it.
    return parameter != nullptr ? parameter->getInfo().id : 0xFFFFFFFFu;
}

bool ParameterChangeListener::containsControl(const CControl* control) const
{
    return std::find(controls.begin(), controls.end(), control) != controls.end();
}

void ParameterChangeListener::prepareControl(CControl* control)
{
    if (parameter == nullptr)
        return;
    // A menu lists the items of a list parameter; its value is the item's index.
    if (auto* menu = dynamic_cast<COptionMenu*>(control))
    {
        const Steinberg::int32 steps = parameter->getInfo().stepCount;
        // Only list-sized step counts rebuild the menu. With 3 steps the entries are the texts for
        // 0, 1/3, 2/3 and 1, and the menu range becomes 0..3, so its value is the item index.
        if (steps > 0 && steps < 10000)
        {
            menu->removeAllEntry();
            for (Steinberg::int32 i = 0; i <= steps; ++i)
            {
                Steinberg::String128 text{};
                parameter->toString(static_cast<ParamValue>(i) / steps, text);
                char utf8[512];
                Steinberg::utf16ToUtf8(utf8, sizeof utf8, text);
                menu->addEntry(utf8);
            }
            menu->setMin(0.f);
            menu->setMax(static_cast<float>(steps));
        }
    }
}

void ParameterChangeListener::addControl(CControl* control)
{
    // Null and already listed controls are ignored, so the list holds exactly one reference per
    // control.
    if (control == nullptr || containsControl(control))
        return;
    control->remember();
    controls.push_back(control);
    prepareControl(control);
    if (parameter != nullptr)
    {
        // Only this control is set: the others already show the parameter.
        std::vector<CControl*> others;
        // Swaps the full list out so updateControlValue sees only the new control, then swaps it
        // back; meanwhile others holds the full list.
        others.swap(controls);
        controls.push_back(control);
        updateControlValue(parameter->getNormalized());
        others.swap(controls);
    }
}

void ParameterChangeListener::removeControl(CControl* control)
{
    auto it = std::find(controls.begin(), controls.end(), control);
    if (it == controls.end())
        return;
    // The reference is dropped only for a control that was listed.
    controls.erase(it);
    control->forget();
}

void ParameterChangeListener::beginEdit()
{
    if (editController != nullptr && parameter != nullptr)
        editController->beginEdit(getParameterID());
}

void ParameterChangeListener::endEdit()
{
    if (editController != nullptr && parameter != nullptr)
        editController->endEdit(getParameterID());
}

void ParameterChangeListener::performEdit(ParamValue normalized)
{
    if (editController == nullptr || parameter == nullptr)
        return;
    // The controller's value first: its change notice brings every control on the tag in step.
    editController->setParamNormalized(getParameterID(), normalized);
    // Sends the value the parameter holds after the set, not the raw argument.
    editController->performEdit(getParameterID(), parameter->getNormalized());
}

ParamValue ParameterChangeListener::normalizedFromControl(CControl* control) const
{
    // For a stepped parameter, a menu's item index is converted with toNormalized; any other
    // control gives its own normalized value.
    if (auto* menu = dynamic_cast<COptionMenu*>(control);
        menu != nullptr && parameter != nullptr && parameter->getInfo().stepCount > 0)
        return parameter->toNormalized(static_cast<ParamValue>(menu->getCurrentIndex()));
    return control->getValueNormalized();
}

void ParameterChangeListener::updateControlValue(ParamValue normalized)
{
    // Works on a copy and holds an extra reference to each control while updating it. Changes to
    // the list during the loop therefore leave the iteration intact, and the control stays valid
    // until its turn ends.
    std::vector<CControl*> snapshot = controls;
    for (CControl* control : snapshot)
    {
        control->remember();
        // Text labels that are not menus show the parameter's text for the value and also take the
        // normalized value. Menus on a stepped parameter take the value from toPlain. All other
        // controls take the normalized value.
        if (auto* label = dynamic_cast<CTextLabel*>(control);
            label != nullptr && parameter != nullptr && dynamic_cast<COptionMenu*>(control) == nullptr)
        {
            Steinberg::String128 text{};
            parameter->toString(normalized, text);
            char utf8[512];
            Steinberg::utf16ToUtf8(utf8, sizeof utf8, text);
            label->setText(utf8);
            control->setValueNormalized(static_cast<float>(normalized));
        }
        else if (auto* menu = dynamic_cast<COptionMenu*>(control);
                 menu != nullptr && parameter != nullptr && parameter->getInfo().stepCount > 0)
            menu->setValue(static_cast<float>(parameter->toPlain(normalized)));
        else
            control->setValueNormalized(static_cast<float>(normalized));
        control->invalid();
        control->forget();
    }
}

void ParameterChangeListener::update(Steinberg::FUnknown* changedUnknown, Steinberg::int32 message)
{
    (void)changedUnknown;
    // Only change notices refresh the controls; other dependency messages are ignored.
    if (message == IDependent::kChanged && parameter != nullptr)
        updateControlValue(parameter->getNormalized());
}

// ---------------------------------------------------------------------------------------------
PadController::PadController(IController* baseController, Steinberg::Vst::EditController* editController,
                             Steinberg::Vst::Parameter* xParam, Steinberg::Vst::Parameter* yParam)
    : DelegationController(baseController)
    , editController(editController)
    , xParam(xParam)
    , yParam(yParam)
{
    // padWatch lets the pad's destroy notice reach this controller and clear padControl, so the
    // destructor never touches a pad that is already gone.
    padWatch.owner = this;
    if (xParam != nullptr)
    {
        xParam->addRef();
        xParam->addDependent(this);
    }
    if (yParam != nullptr)
    {
        yParam->addRef();
        yParam->addDependent(this);
    }
}

CMessageResult PadController::PadWatch::notify(CBaseObject* sender, IdStringPtr message)
{
    // Only the bound pad's destroy message clears the pointer; other senders and messages are
    // acknowledged and otherwise ignored.
    if (message == CControl::kMessageDestroyed && sender == owner->padControl)
        owner->padControl = nullptr;
    return kMessageNotified;
}

PadController::~PadController()
{
    if (xParam != nullptr)
    {
        xParam->removeDependent(this);
        xParam->release();
    }
    if (yParam != nullptr)
    {
        yParam->removeDependent(this);
        yParam->release();
    }
    // Skipped when padWatch has already cleared the pointer because the pad went first.
    if (padControl != nullptr)
        padControl->removeDependency(&padWatch);
}

CView* PadController::verifyView(CView* view, const UIAttributes& attributes,
                                 const IUIDescription* description)
{
    (void)attributes;
    (void)description;
    // The last pad verified is the one bound; no view of the node goes on to the parent, so the
    // editor binds none of them to a parameter of its own.
    if (auto* pad = dynamic_cast<CXYPad*>(view); pad != nullptr && pad != padControl)
    {
        // Moving to a new pad detaches the watch from the old one; verifying the same pad again
        // changes nothing.
        if (padControl != nullptr)
            padControl->removeDependency(&padWatch);
        // The pad usually owns this controller; it tells padWatch if it goes first.
        padControl = pad;
        padControl->addDependency(&padWatch);
        padControl->setListener(this);
        // Pushes the parameters' current values into the new pad so it starts in step with them.
        update(nullptr, IDependent::kChanged);
    }
    return view;
}

void PadController::valueChanged(CControl* control)
{
    // Calls about any control other than the bound pad go to the wrapped controller.
    if (control != padControl || padControl == nullptr)
    {
        DelegationController::valueChanged(control);
        return;
    }
    float x = 0.f, y = 0.f;
    // Unpacks the pad value into x and y. Each is sent to the host and then stored in the edit
    // controller's parameter, with y running from the bottom as in the pad.
    CXYPad::calculateXY(padControl->getValue(), x, y);
    if (editController == nullptr)
        return;
    if (xParam != nullptr)
    {
        editController->performEdit(xParam->getInfo().id, x);
        editController->setParamNormalized(xParam->getInfo().id, x);
    }
    if (yParam != nullptr)
    {
        editController->performEdit(yParam->getInfo().id, y);
        editController->setParamNormalized(yParam->getInfo().id, y);
    }
}

void PadController::controlBeginEdit(CControl* control)
{
    if (control != padControl || padControl == nullptr)
    {
        DelegationController::controlBeginEdit(control);
        return;
    }
    if (editController == nullptr)
        return;
    // The group edit opens before and finishes after the two per-parameter edits, so the calls
    // nest: start, begin x, begin y, then end x, end y, finish.
    editController->startGroupEdit();
    if (xParam != nullptr)
        editController->beginEdit(xParam->getInfo().id);
    if (yParam != nullptr)
        editController->beginEdit(yParam->getInfo().id);
}

void PadController::controlEndEdit(CControl* control)
{
    if (control != padControl || padControl == nullptr)
    {
        DelegationController::controlEndEdit(control);
        return;
    }
    if (editController == nullptr)
        return;
    if (xParam != nullptr)
        editController->endEdit(xParam->getInfo().id);
    if (yParam != nullptr)
        editController->endEdit(yParam->getInfo().id);
    editController->finishGroupEdit();
}

void PadController::update(Steinberg::FUnknown* changedUnknown, Steinberg::int32 message)
{
    (void)changedUnknown;
    // A change to either parameter repacks both. Example: x 0.5 and y 0.25 set the pad to about
    // 0.500025; a missing parameter counts as 0.
    if (message != IDependent::kChanged || padControl == nullptr)
        return;
    const float x = xParam != nullptr ? static_cast<float>(xParam->getNormalized()) : 0.f;
    const float y = yParam != nullptr ? static_cast<float>(yParam->getNormalized()) : 0.f;
    padControl->setValue(CXYPad::calculateValue(x, y));
    padControl->invalid();
}

} // namespace VSTGUI
