/*
 * Plays a schedule through an instance in fixed-size blocks and collects interleaved stereo, and
 * measures level statistics of such output. render moves the schedule's messages into each block
 * with frames relative to the block start, zeroes the scratch channels, calls processBlock, then
 * copies the block into the output. measure scans a sample range once for peak, RMS and non-finite
 * values.
 */
#include "tools/hostlib/Renderer.h"

#include <algorithm>
#include <cmath>

namespace zarn::host {

std::vector<float> render(PluginInstance& instance, const MidiSchedule& schedule,
                          const RenderOptions& options)
{
    // A block size below 1 becomes 1 and a negative tail becomes 0.
    const int32_t blockSize = std::max<int32_t>(1, options.blockSize);
    const int64_t total = scheduleLength(schedule) + std::max<int64_t>(0, options.tailFrames);
    std::vector<float> out(static_cast<size_t>(total) * 2, 0.0f);
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    std::vector<TimedMidi> blockMidi;

    size_t next = 0;
    for (int64_t start = 0; start < total; start += blockSize)
    {
        // The last block can be short: 1000 frames in blocks of 256 end with n = 232.
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(blockSize, total - start));
        blockMidi.clear();
        // next only moves forward, so messages are taken in schedule order; with blocks of 256, a
        // message at frame 300 goes into the second block at offset 44.
        for (; next < schedule.size() && schedule[next].frame < start + n; ++next)
        {
            TimedMidi m = schedule[next];
            m.frame -= start;
            blockMidi.push_back(m);
        }
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        instance.processBlock(left.data(), right.data(), n, blockMidi, options.tempo);
        for (int32_t i = 0; i < n; ++i)
        {
            out[static_cast<size_t>(start + i) * 2] = left[static_cast<size_t>(i)];
            out[static_cast<size_t>(start + i) * 2 + 1] = right[static_cast<size_t>(i)];
        }
    }
    return out;
}

LevelStats measure(const std::vector<float>& interleaved, size_t fromSample, size_t toSample)
{
    LevelStats stats;
    toSample = std::min(toSample, interleaved.size());
    double sum = 0.0;
    for (size_t i = fromSample; i < toSample; ++i)
    {
        const float s = interleaved[i];
        if (!std::isfinite(s))
        {
            stats.finite = false;
            continue;
        }
        stats.peak = std::max(stats.peak, std::fabs(s));
        sum += double(s) * s;
    }
    // Non-finite samples are left out of peak and sum but still counted in the divisor; an empty
    // or inverted range leaves rms at 0.
    if (toSample > fromSample)
        stats.rms = std::sqrt(sum / double(toSample - fromSample));
    return stats;
}

} // namespace zarn::host
