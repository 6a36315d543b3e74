#pragma once

#include "vst3/FUnknown.h"

namespace Steinberg::Vst {

// Host side of IUnitInfo: told when the selected unit or a program list changes.
class IUnitHandler : public FUnknown
{
public:
    virtual tresult notifyUnitSelection(UnitID unitId) = 0;
    virtual tresult notifyProgramListChange(ProgramListID listId, int32 programIndex) = 0;

    static constexpr InterfaceID iid = makeIID(0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);
};

} // namespace Steinberg::Vst
