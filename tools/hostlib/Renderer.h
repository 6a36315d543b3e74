#pragma once
// Plays a schedule through an active instance block by block and collects the
// stereo output.
#include <cstdint>
#include <vector>

#include "tools/hostlib/MidiSchedule.h"
#include "tools/hostlib/PluginInstance.h"

namespace zarn::host {

struct RenderOptions
{
    int32_t blockSize = 256;
    double tempo = 120.0;
    int64_t tailFrames = 0; // rendered after the last message
};

struct LevelStats
{
    float peak = 0.0f;
    double rms = 0.0;
    bool finite = true;
};

// Interleaved stereo, scheduleLength + tail frames long.
std::vector<float> render(PluginInstance& instance, const MidiSchedule& schedule,
                          const RenderOptions& options);

LevelStats measure(const std::vector<float>& interleaved, size_t fromSample = 0, size_t toSample = SIZE_MAX);

} // namespace zarn::host
