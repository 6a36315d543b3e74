#pragma once
// Two one-pole stages in series for a control that steps (automation arrives once per host
// block) yet must reach the signal without a click:
//   stage = (stage - target) c + target;  value = (value - stage) c + stage
// with c = e^(-1 / (seconds x rate)). Two poles fall 12 dB per octave above the corner,
// where one would need several times the lag for the same quiet. A stage at its target
// adds exactly 0, so a settled follower gives its target bit for bit.

#include "dsp/ZeroBits.h"

#include <cmath>

namespace zarn {

// The per-frame factor of a one-pole smoother with time constant `seconds`.
inline double onePoleFactor(double seconds, double sampleRate)
{
    return std::exp(-1.0 / (seconds * sampleRate));
}

struct CControlFollower
{
    double stage = 0.0;
    double value = 0.0;

    void snap(double target)
    {
        stage = target;
        value = target;
    }
    // ---- audio thread: no allocation, no lock, no I/O ----
    [[gnu::always_inline]] void follow(double target, double factor)
    {
        stage = (stage - target) * factor + target;
        value = (value - stage) * factor + stage;
    }
    bool still(double target, double factor) const
    {
        CControlFollower next = *this;
        next.follow(target, factor);
        return sameBits(next.stage, stage) && sameBits(next.value, value);
    }
    // Both stages on the target, bit for bit.
    bool at(double target) const { return sameBits(stage, target) && sameBits(value, target); }
    // follow(), then a follower that the next step would leave where it stands (it stalls
    // some hundred ulps short of the target) takes the target: once settled it gives the
    // target bit for bit. False when it is there.
    [[gnu::always_inline]] bool settle(double target, double factor)
    {
        follow(target, factor);
        if (!still(target, factor))
            return true;
        snap(target);
        return false;
    }
};

} // namespace zarn
