/*
 * Probes AVX2 support once, at static initialisation, starts the shared lanes flag from it, and
 * refuses a later switch to the lanes where AVX2 is missing.
 */
#include "synth/RenderPath.h"

namespace zarn {

namespace {

bool processorHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

const bool kProcessorHasAvx2 = processorHasAvx2();

} // namespace

std::atomic<bool> detail::lanesChosen{kProcessorHasAvx2};

RenderPath renderPath()
{
    return lanesSelected() ? RenderPath::kLanes : RenderPath::kScalar;
}

bool selectRenderPath(RenderPath path)
{
    if (path == RenderPath::kLanes && !kProcessorHasAvx2)
        return false;
    detail::lanesChosen.store(path == RenderPath::kLanes, std::memory_order_relaxed);
    return true;
}

} // namespace zarn
