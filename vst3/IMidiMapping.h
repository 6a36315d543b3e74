/*
 * Lets a controller map a MIDI controller number on a given bus and channel to a parameter id that
 * the host then drives.
 */
#pragma once

#include "vst3/FUnknown.h"

namespace Steinberg::Vst {

class IMidiMapping : public FUnknown
{
public:
    virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                CtrlNumber midiControllerNumber, ParamID& id) = 0;

    static constexpr InterfaceID iid = makeIID(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
};

} // namespace Steinberg::Vst
