/*
 * The parameter changes of one processing block, one value queue per changed parameter, reached by
 * index or added by id.
 */
#pragma once

#include "vst3/IParamValueQueue.h"

namespace Steinberg::Vst {

class IParameterChanges : public FUnknown
{
public:
    virtual int32 getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32 index) = 0;
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;

    static constexpr InterfaceID iid = makeIID(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
};

} // namespace Steinberg::Vst
