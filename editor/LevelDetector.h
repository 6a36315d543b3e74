// The meter's level ballistics: a one-pole envelope follower with separate attack and release
// coefficients, peak / mean-square / RMS detection and an optional -60..0 dB scale onto 0..1.
//   coefficient = exp(TC / (rate * time * 0.001)), TC = ln 0.367 (analog) or ln 0.01 (digital)
//   envelope   = (envelope - v) * coefficient + v
// One `process` per meter redraw; the envelope stays within 0..1 and is never a NaN.
// Threads: the editor's UI thread (the meter that holds it).
#pragma once

#include <cstdint>

namespace zarn {

class CLevelDetector
{
public:
    void configure(float rate, float attackMs, float releaseMs, bool analog, int32_t mode, bool logOut);
    float process(float input);
    void reset() { envelope = 0.0f; }

    int32_t detectMode = 0; // 0 peak, 1 mean square, 2 RMS; anything else acts as peak
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    float attackTimeMs = 0.0f;
    float releaseTimeMs = 0.0f;
    float sampleRate = 44100.0f;
    float envelope = 0.0f; // of |x| in peak mode, of x squared otherwise
    bool analogTimeConstant = false;
    bool logOutput = false;
};

} // namespace zarn
