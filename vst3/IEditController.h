/*
 * Controller side of a plug-in: it takes in the component's state, keeps its own, lists parameters
 * and converts their values among normalized, plain and text forms, reports edits through the
 * host's component handler and creates editor views.
 */
#pragma once

#include "vst3/IBStream.h"
#include "vst3/IComponentHandler.h"
#include "vst3/IPlugView.h"
#include "vst3/IPluginBase.h"

namespace Steinberg::Vst {

class IEditController : public IPluginBase
{
public:
    // Receives the component's saved state so the controller can bring its parameter values in
    // line with it.
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32 getParameterCount() = 0;
    virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    // The handler set here is where beginEdit, performEdit and endEdit calls for user edits go.
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* createView(FIDString name) = 0;

    static constexpr InterfaceID iid = makeIID(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
};

} // namespace Steinberg::Vst
