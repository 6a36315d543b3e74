#pragma once
// A loud-only loss for feedback loops: the identity up to `from`, above it a tanh bend
// (slope 1 at the bend) towards `ceiling`. A loop that passes its feedback through it cannot
// grow without bound, while the levels below the bend pass exactly as they are.
//   bent = sign(v) (from + (ceiling - from) tanh((|v| - from) / (ceiling - from)))

#include <cmath>

namespace zarn {

// NaN stays NaN.
inline double softCeiling(double v, double from, double ceiling)
{
    if (v <= from && v >= -from)
        return v;
    const double span = ceiling - from;
    const double bent = from + span * std::tanh((std::fabs(v) - from) / span);
    return std::copysign(bent, v);
}

} // namespace zarn
