#pragma once
// Our own interface between the processor and the VST 2 adapter: what a process call's
// output changes were. A VST 2 host hears of the plug-in's own changes as automation, which
// it records as if the user had moved the control; an answer to a value the host just wrote
// (the value that plays instead) must never reach it that way.

#include "vst3/FUnknown.h"

namespace zarn {

class IReportedChanges : public Steinberg::FUnknown
{
public:
    // The caller of process, right after it: whether that call's output change of `id` is
    // the plug-in's own change (a switch that acted turning off, the patch it drew, a restored
    // switch turned off) rather than its answer to the host's write.
    virtual bool reportedAsOwnChange(Steinberg::Vst::ParamID id) const = 0;

    static constexpr Steinberg::InterfaceID iid =
        Steinberg::makeIID(0x72953174, 0xABDF4F45, 0xA300A136, 0xE8E04987);
};

} // namespace zarn
