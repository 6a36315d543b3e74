/*
 * Connects a CXYPad to two edit-controller parameters in both directions. Parameter changes reach
 * update as dependency notifications, and showParameters packs both normalized values into the
 * pad's single value. verifyView picks up the pad and makes this controller its listener. Pad
 * gestures arrive as controlBeginEdit, valueChanged and controlEndEdit and become a group edit of
 * x and y; calls for any other control go to DelegationController.
 */
#include "editor/PadController.h"

#include "editor/XYPadGeometry.h"
#include "vstgui/CXYPad.h"

namespace VSTGUI {

using Steinberg::Vst::Parameter;

PadController::PadController(IController* parent, Steinberg::Vst::EditController* editController,
                             Parameter* xParameter, Parameter* yParameter)
    : DelegationController(parent)
    , editController(editController)
    , xParameter(xParameter)
    , yParameter(yParameter)
{
    // Each non-null parameter is retained and registered as a dependent. The destructor undoes
    // both for the same pointers, so the parameters stay alive while this object can receive
    // updates.
    for (Parameter* parameter : {xParameter, yParameter})
    {
        if (parameter)
        {
            parameter->addRef();
            parameter->addDependent(this);
        }
    }
}

PadController::~PadController()
{
    for (Parameter* parameter : {xParameter, yParameter})
    {
        if (parameter)
        {
            // The dependent is removed before the release, while the parameter is still held.
            parameter->removeDependent(this);
            parameter->release();
        }
    }
}

bool PadController::isTypeOf(Steinberg::FClassID name, bool askBaseClass) const
{
    // Only the FObject chain is asked for base classes, and only when askBaseClass is set.
    if (Steinberg::classIDsEqual(name, getFClassID()))
        return true;
    return askBaseClass && FObject::isTypeOf(name, true);
}

void PadController::showParameters()
{
    // There is nothing to show until verifyView has found the pad, or without both parameters.
    if (!padControl || !xParameter || !yParameter)
        return;
    const float x = static_cast<float>(xParameter->getNormalized());
    const float y = static_cast<float>(yParameter->getNormalized());
    // invalid() marks the pad for a redraw at the new puck position.
    padControl->setValue(zarn::xypad::packXY(x, y));
    padControl->invalid();
}

void PadController::update(Steinberg::FUnknown* changedUnknown, Steinberg::int32)
{
    Parameter* parameter = Steinberg::FCast<Parameter>(changedUnknown);
    // FCast yields null for a notifier that is not a Parameter; notifications from other
    // parameters are ignored.
    if (parameter && (parameter == xParameter || parameter == yParameter))
        showParameters();
}

CView* PadController::verifyView(CView* view, const UIAttributes&, const IUIDescription*)
{
    // Views that are not an XY pad pass through unchanged; the pad verified last is the one bound.
    if (auto* pad = dynamic_cast<CXYPad*>(view))
    {
        padControl = pad;
        padControl->setListener(this);
        showParameters();
    }
    return view;
}

void PadController::valueChanged(CControl* control)
{
    if (!padControl || control != padControl)
    {
        DelegationController::valueChanged(control);
        return;
    }
    if (!editController || !xParameter || !yParameter)
        return;
    // Both coordinates come from the one packed value. Each is sent to the host with performEdit
    // and then set on the controller through its IEditController interface, x before y.
    const zarn::xypad::Point p = zarn::xypad::unpackXY(padControl->getValue());
    auto* host = static_cast<Steinberg::Vst::IEditController*>(editController);
    const Steinberg::Vst::ParamID xId = xParameter->getInfo().id;
    const Steinberg::Vst::ParamID yId = yParameter->getInfo().id;
    editController->performEdit(xId, p.x);
    host->setParamNormalized(xId, p.x);
    editController->performEdit(yId, p.y);
    host->setParamNormalized(yId, p.y);
}

void PadController::controlBeginEdit(CControl* control)
{
    if (!padControl || control != padControl)
    {
        DelegationController::controlBeginEdit(control);
        return;
    }
    if (!editController || !xParameter || !yParameter)
        return;
    // The group edit encloses both beginEdit calls, and controlEndEdit ends both before
    // finishGroupEdit, keeping the calls nested.
    editController->startGroupEdit();
    editController->beginEdit(xParameter->getInfo().id);
    editController->beginEdit(yParameter->getInfo().id);
}

void PadController::controlEndEdit(CControl* control)
{
    if (!padControl || control != padControl)
    {
        DelegationController::controlEndEdit(control);
        return;
    }
    if (!editController || !xParameter || !yParameter)
        return;
    editController->endEdit(xParameter->getInfo().id);
    editController->endEdit(yParameter->getInfo().id);
    editController->finishGroupEdit();
}

} // namespace VSTGUI
