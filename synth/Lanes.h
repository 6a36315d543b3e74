#pragma once
// The lane vectors of the render's four-voice groups: one voice per lane. GCC's vector
// extension, so each operator is one IEEE step per lane, as the scalar code takes it.
// A lane vector passes by value (an argument or a result) only between two functions that
// both carry the avx2 target, or two that carry none (the steps written once for doubles and
// lanes, always inlined): the two targets pass it differently (in memory, in a register),
// and clang refuses a call from one to the other even where it inlines it. AVX2 code reaches
// the shared steps through code with no target that takes the lanes by reference: a lanes
// method, or a lambda run by runShared. Between untargeted functions, all inlined, the ABI
// warning is moot.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <cstdint>

namespace zarn {

constexpr int kLaneCount = 4;
using Lanes = double __attribute__((vector_size(kLaneCount * sizeof(double))));
using FloatLanes = float __attribute__((vector_size(kLaneCount * sizeof(float))));
using IndexLanes = int32_t __attribute__((vector_size(kLaneCount * sizeof(int32_t))));

// Runs `steps` from AVX2 code: a lambda with no target, marked always_inline, that calls steps
// shared with the scalar code; its captures hand the lanes over by reference.
template <class Steps>
[[gnu::always_inline]] inline void runShared(const Steps& steps)
{
    steps();
}

// v in every lane, a -0 as +0: zarn::splat for AVX2 code.
[[gnu::target("avx2"), gnu::always_inline]] inline Lanes everyLane(double v)
{
    return Lanes{} + v;
}

} // namespace zarn
