/*
 * Optional controller extras: the host sets the knob mode, and can open help or an about box,
 * which onlyCheck only asks about.
 */
#pragma once

#include "vst3/FUnknown.h"

namespace Steinberg::Vst {

class IEditController2 : public FUnknown
{
public:
    virtual tresult setKnobMode(KnobMode mode) = 0;
    virtual tresult openHelp(TBool onlyCheck) = 0;
    virtual tresult openAboutBox(TBool onlyCheck) = 0;

    static constexpr InterfaceID iid = makeIID(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
};

} // namespace Steinberg::Vst
