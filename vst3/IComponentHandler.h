#pragma once

#include "vst3/FUnknown.h"

namespace Steinberg::Vst {

// The host side of an edit controller: edits, dirty state and restart requests go here.
class IComponentHandler : public FUnknown
{
public:
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32 flags) = 0;

    static constexpr InterfaceID iid = makeIID(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
};

} // namespace Steinberg::Vst
