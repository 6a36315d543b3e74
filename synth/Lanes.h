#pragma once
// The lane vectors of the render's four-voice groups: one voice per lane. GCC's vector
// extension, so each operator is one IEEE step per lane, as the scalar code takes it. Code
// that passes them to a call is AVX2 code throughout (no vector ABI across targets): hence
// no ABI warning for the files that use them.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <cstdint>

namespace zarn {

constexpr int kLaneCount = 4;
using Lanes = double __attribute__((vector_size(kLaneCount * sizeof(double))));
using FloatLanes = float __attribute__((vector_size(kLaneCount * sizeof(float))));
using IndexLanes = int32_t __attribute__((vector_size(kLaneCount * sizeof(int32_t))));

} // namespace zarn
