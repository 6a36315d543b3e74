// Which path the render takes for a group of four voices: the AVX2 lanes (four voices' ladders,
// amplifiers, wavetables, FM slots, LFOs and stacks in one instruction each) or the scalar
// parts, which every processor runs. Both render the same samples bit for bit. The path is
// chosen once at load from the processor; tests select each in turn so that both are checked
// on any machine that has AVX2.
#pragma once

#include <atomic>

namespace zarn {

enum class RenderPath
{
    kScalar,
    kLanes,
};

// The path every engine in the process takes now.
RenderPath renderPath();

// Selects the path for every engine in the process; false, with nothing changed, for the
// lanes on a processor without AVX2. Threads: call only while no engine renders.
bool selectRenderPath(RenderPath path);

namespace detail {
// Relaxed: written only while no engine renders; atomic so that this is no data race.
extern std::atomic<bool> lanesChosen;
} // namespace detail

// The render's question, once per run of frames: inline, a plain load.
inline bool lanesSelected()
{
    return detail::lanesChosen.load(std::memory_order_relaxed);
}

} // namespace zarn
