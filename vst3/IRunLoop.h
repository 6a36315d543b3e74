#pragma once

#include "vst3/IEventHandler.h"
#include "vst3/ITimerHandler.h"

namespace Steinberg::Linux {

using TimerInterval = uint64;

// The host's UI-thread loop on Linux, handed out by its IPlugFrame: a plug-in view watches its
// window system's descriptor and runs its timers through it instead of a thread of its own.
class IRunLoop : public FUnknown
{
public:
    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;

    static constexpr InterfaceID iid = makeIID(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
};

} // namespace Steinberg::Linux
