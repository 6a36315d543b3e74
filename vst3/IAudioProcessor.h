/*
 * Pure interface through which the host drives a plug-in's audio side: it negotiates bus speaker
 * arrangements and sample size, passes the processing setup, switches processing on and off, calls
 * process per block, and reads latency and tail lengths.
 */
#pragma once

#include "vst3/FUnknown.h"

namespace Steinberg::Vst {

class IAudioProcessor : public FUnknown
{
public:
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                       int32 numOuts) = 0;
    virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
    virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32 getTailSamples() = 0;

    static constexpr InterfaceID iid = makeIID(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
};

} // namespace Steinberg::Vst
