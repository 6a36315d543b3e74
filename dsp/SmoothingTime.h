#pragma once
// One-pole smoothers set by the factor they take per frame at 44.1 kHz:
//   y = (y - target) * factor + target,  time constant -1 / (44100 ln factor) seconds.
// At another rate the same time in seconds takes factor^(44100 / rate) per frame. At
// 44.1 kHz the factor itself, bit for bit, so renders there stay as they were.

#include <cmath>

namespace zarn {

constexpr double kSmoothingReferenceRate = 44100.0;

inline double smoothingFactorAt(double factorAt44k, double rate)
{
    if (rate == kSmoothingReferenceRate || !(rate > 0.0) || !std::isfinite(rate))
        return factorAt44k;
    return std::pow(factorAt44k, kSmoothingReferenceRate / rate);
}

// The same for a follower written as a step toward its target, y = (target - y) * step + y.
inline double smoothingStepAt(double stepAt44k, double rate)
{
    if (rate == kSmoothingReferenceRate || !(rate > 0.0) || !std::isfinite(rate))
        return stepAt44k;
    return 1.0 - std::pow(1.0 - stepAt44k, kSmoothingReferenceRate / rate);
}

} // namespace zarn
