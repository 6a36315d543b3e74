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
    // How near both stages come before settle() puts them on the target. settle() follows
    // the effects' mixes, shares from 0 to 1: a last jump of d moves an output
    // w wet + (1 - w) dry by at most d |wet - dry|, at 1e-7 some -134 dB below full-scale
    // signals, about a 24-bit output's last bit. Waiting for a step that leaves the follower
    // where it stands instead takes 0.17 s on most targets (it stalls some hundred ulps
    // short) but 3.6 s on 0, where the stages only stand once they underflow (to zero, as
    // denormals flush in the processor's blocks); this takes at most 0.1 s (19 time
    // constants from a step of 1).
    static constexpr double kStandDistance = 1e-7;
    bool near(double target) const
    {
        return std::fabs(stage - target) <= kStandDistance && std::fabs(value - target) <= kStandDistance;
    }
    // follow(), then a follower within kStandDistance of the target, or that the next step
    // would leave where it stands (a target far from 0 to 1, or not finite), takes the
    // target: once settled it gives the target bit for bit. False when it is there.
    [[gnu::always_inline]] bool settle(double target, double factor)
    {
        follow(target, factor);
        if (!near(target) && !still(target, factor))
            return true;
        snap(target);
        return false;
    }
};

} // namespace zarn
