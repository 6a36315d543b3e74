/*
 * Host services handed to a plug-in: the host's name, and creation of host-side objects such as
 * messages.
 */
#pragma once

#include "vst3/FUnknown.h"

namespace Steinberg::Vst {

class IHostApplication : public FUnknown
{
public:
    virtual tresult getName(String128 name) = 0;
    virtual tresult createInstance(TUID cid, TUID _iid, void** obj) = 0;

    static constexpr InterfaceID iid = makeIID(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
};

} // namespace Steinberg::Vst
