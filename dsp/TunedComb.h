#pragma once
// Feedback comb tuned by its loop delay (one period of the set frequency):
//   ring[w] = soften(sign * clamp(fb, 0, 1) * tap) + x
//   y = dcBlock(((1 - dryWet) x + dryWet tap) * outputGain * boost)
// soften is the identity up to kSoftFrom and bends smoothly (tanh, slope 1 at the bend)
// towards kSoftCeiling above it: loud echoes lose a little on every pass, so a loop gain of
// 1 cannot grow without bound, while echoes at the levels a voice's oscillators give pass
// exactly as before.
// The delay glides to its target (0.999 per sample at 44.1 kHz, 23 ms) and is read with linear
// interpolation. The ring holds 4410 samples at every rate (0.1 s at 44.1 kHz).

#include "dsp/CurveMemo.h"
#include "dsp/DcBlocker.h"
#include "dsp/ExpGain.h"
#include "dsp/SmoothingTime.h"
#include "dsp/ZeroedDoubles.h"

#include <cstdint>

class CTunedComb
{
public:
    static constexpr int kRingSize = 4410;
    // In units of a full-scale oscillator: a saw tuned to the comb at feedback 0.9 feeds
    // back at most 9, so it stays below the bend; the loop holds at most about 14 + x.
    static constexpr double kSoftFrom = 10.0;
    static constexpr double kSoftCeiling = 14.0;

    // The feedback term as the ring takes it; NaN stays NaN.
    static double soften(double echo);

    CTunedComb() = default;
    explicit CTunedComb(zarn::CZeroedPages& ringPages)
        : ring(ringPages, kRingSize) {} // from the block while it has room

    // ---- any thread that applies controls ----
    static constexpr double kGlide = 0.999;

    void setSampleRate(double fs)
    {
        sampleRate = fs;
        glide = zarn::smoothingFactorAt(kGlide, fs);
    }
    // period = fs / max(f, fs / 4410); reaches the delay target at the next setPitchOffset.
    void setFrequency(double f);
    void setFeedback(double value) { feedback = value; }
    void setFeedbackSign(int sign) { feedbackSign = sign; }
    void setGainDb(double dB);
    // The level in dB and its range: modulation moves it no further (zarn::CExpGain::holdWithin).
    void holdModulatedLevel(double levelDb, double lowestDb, double highestDb)
    {
        boost.holdWithin(levelDb, lowestDb, highestDb);
    }
    // Clears the ring and the DC blocker; the delay keeps gliding from where it was. A ring
    // that process() has not written since the last reset is left as it is: every voice
    // resets its combs at each note and at each reactivation.
    void reset();

    // ---- audio thread: no allocation, no lock, no I/O ----
    // delayTarget = period / 2^((semitones + 96 pitchMod) / 12), at most 4410 samples.
    // Inline, as the ladder's: the voice loop takes both every sample.
    [[gnu::always_inline]] void setPitchOffset(double semitones);
    [[gnu::always_inline]] double process(double x);

    zarn::CZeroedDoubles ring{kRingSize};
    bool ringWritten = false; // by process() since the last reset; a new ring holds only +0
    double feedback = 0.0;
    double dryWet = 0.5;
    double delaySmoothed = 0.0;
    double period = 44.1;
    double delayTarget = 1.0;
    int32_t feedbackSign = 1;
    double outputGain = 1.0;
    double feedbackMod = 0.0;
    int32_t writeIndex = 0;
    double sampleRate = 44100.0; // constructed for 44.1 kHz so setFrequency never divides by 0
    double glide = kGlide;       // per sample, for the rate
    double boostAmount = 0.0;
    double boostGain = 1.0;
    bool boostOn = false;
    double pitchMod = 0.0; // 96 semitones per unit
    CDcBlocker dcBlocker;
    // Owner's setup: a memo shared with the same comb of the other voices (may be null).
    zarn::CSemitoneMemo* sharedPitch = nullptr;

private:
    zarn::CExpGain boost{24.0};
    double cachedSemitones = 0.0;
    double cachedFactor = 1.0;
};

// ---- audio thread: no allocation, no lock, no I/O ----
inline void CTunedComb::setPitchOffset(double semitones)
{
    double s = 96.0 * pitchMod + semitones;
    if (s != cachedSemitones)
    {
        cachedSemitones = s;
        cachedFactor = sharedPitch ? sharedPitch->factor(s) : zarn::CSemitoneMemo::compute(s);
    }
    delayTarget = period / cachedFactor;
    if (!(delayTarget <= kRingSize))
        delayTarget = kRingSize; // also a NaN target
    else if (!(delayTarget >= 0.0))
        delayTarget = 0.0; // a negative period must not index before the ring
}

inline double CTunedComb::process(double x)
{
    boostGain = boost.gainFor(boostOn, boostAmount);
    delaySmoothed = (delaySmoothed - delayTarget) * glide + delayTarget;

    int i = static_cast<int>(delaySmoothed);
    double frac = delaySmoothed - i;
    int r = writeIndex - i;
    if (r < 0)
        r += kRingSize;
    int older = (r == 0) ? kRingSize - 1 : r - 1;
    double tap = (1.0 - frac) * ring[r] + frac * ring[older];

    double fb = feedback + feedbackMod;
    if (fb > 1.0)
        fb = 1.0;
    else if (!(fb >= 0.0))
        fb = 0.0; // also a NaN feedback

    double echo = feedbackSign * (fb * tap);
    if (!(echo <= kSoftFrom && echo >= -kSoftFrom))
        echo = soften(echo);
    ring[writeIndex] = echo + x;
    ringWritten = true;
    if (++writeIndex >= kRingSize)
        writeIndex = 0;

    double y = ((1.0 - dryWet) * x + dryWet * tap) * outputGain * boostGain;
    return dcBlocker.process(y);
}
