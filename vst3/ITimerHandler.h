#pragma once

#include "vst3/FUnknown.h"

namespace Steinberg::Linux {

// Called by the host's run loop, on its UI thread, each time a registered timer fires.
class ITimerHandler : public FUnknown
{
public:
    virtual void onTimer() = 0;

    static constexpr InterfaceID iid = makeIID(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
};

} // namespace Steinberg::Linux
