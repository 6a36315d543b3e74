/*
 * Implements the edit controller over the parameter container and the host's component handlers.
 * Parameter queries find a Parameter by id through getParameterObject and convert or report
 * through it, and unknown ids fall back to defaults or kResultFalse. setComponentHandler stores
 * the handler and its optional IComponentHandler2 interface. The edit and request methods forward
 * to whichever handler is set and answer kResultFalse or kNotImplemented when none is. terminate
 * clears the parameters and handlers before the base part disconnects.
 */
#include "vst3/EditController.h"

#include <cmath>

namespace Steinberg::Vst {

bool EditController::isTypeOf(FClassID name, bool askBaseClass) const
{
    return classIDsEqual(name, getFClassID()) || (askBaseClass && ComponentBase::isTypeOf(name, true));
}

tresult EditController::queryInterface(const TUID _iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // The controller interfaces are tried before the ComponentBase ones, which in turn fall back
    // to FObject.
    if (queryInterfaceAs<IEditController>(this, _iid, obj) ||
        queryInterfaceAs<IEditController2>(this, _iid, obj))
        return kResultOk;
    return ComponentBase::queryInterface(_iid, obj);
}

tresult EditController::initialize(FUnknown* context)
{
    return ComponentBase::initialize(context);
}

tresult EditController::terminate()
{
    parameters.removeAll();
    componentHandler = nullptr;
    componentHandler2 = nullptr;
    return ComponentBase::terminate();
}

tresult EditController::setComponentState(IBStream*)
{
    return kNotImplemented;
}

tresult EditController::setState(IBStream*)
{
    return kNotImplemented;
}

tresult EditController::getState(IBStream*)
{
    return kNotImplemented;
}

int32 EditController::getParameterCount()
{
    return parameters.getParameterCount();
}

tresult EditController::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    if (Parameter* p = parameters.getParameterByIndex(paramIndex))
    {
        info = p->getInfo();
        return kResultTrue;
    }
    return kResultFalse;
}

tresult EditController::getParamStringByValue(ParamID tag, ParamValue valueNormalized, String128 string)
{
    Parameter* p = getParameterObject(tag);
    if (!p || !string)
        return kResultFalse;
    // A NaN or infinite value leaves an empty string and returns kInvalidArgument, while an
    // unknown id returns kResultFalse.
    if (!std::isfinite(valueNormalized)) // no value to show
    {
        string[0] = 0;
        return kInvalidArgument;
    }
    p->toString(valueNormalized, string);
    return kResultTrue;
}

tresult EditController::getParamValueByString(ParamID tag, TChar* string, ParamValue& valueNormalized)
{
    Parameter* p = getParameterObject(tag);
    if (!p || !string)
        return kResultFalse;
    ParamValue value = 0.;
    if (!p->fromString(string, value) || !std::isfinite(value))
        return kResultFalse;
    // Clamps the parsed value into 0..1, so a parse of 1.5 reports 1 and a parse of -0.2 reports
    // 0.
    valueNormalized = value < 0. ? 0. : (value > 1. ? 1. : value);
    return kResultTrue;
}

ParamValue EditController::normalizedParamToPlain(ParamID tag, ParamValue valueNormalized)
{
    Parameter* p = getParameterObject(tag);
    // Without a parameter the value passes through, so 0.25 stays 0.25.
    return p ? p->toPlain(valueNormalized) : valueNormalized;
}

ParamValue EditController::plainParamToNormalized(ParamID tag, ParamValue plainValue)
{
    Parameter* p = getParameterObject(tag);
    return p ? p->toNormalized(plainValue) : plainValue;
}

ParamValue EditController::getParamNormalized(ParamID tag)
{
    Parameter* p = getParameterObject(tag);
    // An unknown id reads as 0.
    return p ? p->getNormalized() : 0.;
}

tresult EditController::setParamNormalized(ParamID tag, ParamValue value)
{
    Parameter* p = getParameterObject(tag);
    // NaN is rejected, but infinities and out-of-range values are passed to the parameter as
    // given.
    if (!p || std::isnan(value))
        return kResultFalse;
    p->setNormalized(value);
    return kResultTrue;
}

tresult EditController::setComponentHandler(IComponentHandler* handler)
{
    // Setting the same handler again skips querying it for IComponentHandler2 a second time.
    if (componentHandler.get() == handler)
        return kResultTrue;
    componentHandler = handler;
    // Null when the host's handler does not answer IComponentHandler2, which makes the group-edit,
    // dirty and open-editor requests answer kNotImplemented.
    componentHandler2 = queryTo<IComponentHandler2>(handler);
    return kResultTrue;
}

IPlugView* EditController::createView(FIDString)
{
    return nullptr;
}

tresult EditController::setKnobMode(KnobMode mode)
{
    // Stored in the static member, so every controller in the module reports the last mode set.
    hostKnobMode = mode;
    return kResultTrue;
}

tresult EditController::openHelp(TBool)
{
    return kResultFalse;
}

tresult EditController::openAboutBox(TBool)
{
    return kResultFalse;
}

tresult EditController::beginEdit(ParamID tag)
{
    // Without a handler the edit is not sent and the caller gets kResultFalse.
    return componentHandler ? componentHandler->beginEdit(tag) : kResultFalse;
}

tresult EditController::performEdit(ParamID tag, ParamValue valueNormalized)
{
    return componentHandler ? componentHandler->performEdit(tag, valueNormalized) : kResultFalse;
}

tresult EditController::endEdit(ParamID tag)
{
    return componentHandler ? componentHandler->endEdit(tag) : kResultFalse;
}

tresult EditController::restartComponent(int32 flags)
{
    return componentHandler ? componentHandler->restartComponent(flags) : kResultFalse;
}

tresult EditController::startGroupEdit()
{
    return componentHandler2 ? componentHandler2->startGroupEdit() : kNotImplemented;
}

tresult EditController::finishGroupEdit()
{
    return componentHandler2 ? componentHandler2->finishGroupEdit() : kNotImplemented;
}

tresult EditController::setDirty(TBool state)
{
    return componentHandler2 ? componentHandler2->setDirty(state) : kNotImplemented;
}

tresult EditController::requestOpenEditor(FIDString name)
{
    return componentHandler2 ? componentHandler2->requestOpenEditor(name) : kNotImplemented;
}

} // namespace Steinberg::Vst
