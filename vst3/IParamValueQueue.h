#pragma once

#include "vst3/FUnknown.h"

namespace Steinberg::Vst {

// The changes of one parameter within a block: points ordered by sample offset.
class IParamValueQueue : public FUnknown
{
public:
    virtual ParamID getParameterId() = 0;
    virtual int32 getPointCount() = 0;
    virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;

    static constexpr InterfaceID iid = makeIID(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
};

} // namespace Steinberg::Vst
