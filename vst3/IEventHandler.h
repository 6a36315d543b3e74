#pragma once

#include "vst3/FUnknown.h"

namespace Steinberg::Linux {

using FileDescriptor = int;

// Called by the host's run loop, on its UI thread, when a registered descriptor is readable.
class IEventHandler : public FUnknown
{
public:
    virtual void onFDIsSet(FileDescriptor fd) = 0;

    static constexpr InterfaceID iid = makeIID(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
};

} // namespace Steinberg::Linux
