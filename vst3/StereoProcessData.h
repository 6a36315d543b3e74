#pragma once
// The process call a host makes for one 32-bit block into a single stereo output bus, no
// audio input: the bus record and the ProcessData that points at it, set up together.

#include "vst3/Structs.h"

namespace zarn {

struct StereoProcessData
{
    StereoProcessData(float* left, float* right, Steinberg::int32 frames, Steinberg::int32 processMode,
                      Steinberg::Vst::IParameterChanges* changes, Steinberg::Vst::IEventList* events,
                      Steinberg::Vst::ProcessContext* context)
        : channels{left, right}
    {
        output.numChannels = 2;
        output.channelBuffers32 = channels;
        data.processMode = processMode;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = frames;
        data.numOutputs = 1;
        data.outputs = &output;
        data.inputParameterChanges = changes;
        data.inputEvents = events;
        data.processContext = context;
    }
    // `data` points into the object itself.
    StereoProcessData(const StereoProcessData&) = delete;
    StereoProcessData& operator=(const StereoProcessData&) = delete;

    float* channels[2];
    Steinberg::Vst::AudioBusBuffers output;
    Steinberg::Vst::ProcessData data;
};

} // namespace zarn
