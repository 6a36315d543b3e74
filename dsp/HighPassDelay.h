#pragma once
// One channel of a feedback delay whose wet output passes a TPT one-pole high-pass:
//   tap = ring[D samples ago];  ring[w] = soften(clamp(fb, 0, 1) tap) + x
// soften (zarn::softCeiling) is the identity up to kSoftFrom: at feedback 1 the loop is
// lossless, and only loud echoes lose level on each pass, so a held note cannot grow it
// without bound.
//   out = (1 - w) x + w highPass(tap)
// The length glides to its target (0.9999 per sample at 44.1 kHz, 0.23 s); the line holds the longest time
// the delay control can ask for at the current rate. Only the wet output is filtered, not
// the circulating repeats.

#include "dsp/SmoothingTime.h"
#include "dsp/VAOnePoleFilter.h"
#include "dsp/ZeroBits.h"
#include "dsp/ZeroedDoubles.h"

#include <cstdint>

class CHighPassDelay
{
public:
    // The delay-time control's top; 44,100 samples at 44.1 kHz.
    static constexpr double kLongestSeconds = 1.0;
    // Above 768 kHz the line stops growing and the longest delay shortens with the rate.
    static constexpr int32_t kMostSamples = 768000;
    static constexpr double kGlide = 0.9999;
    // In units of the voices' sum: twelve full-scale voices echoing at feedback 0.5 stay
    // below the bend; the loop holds at most about kSoftCeiling + x.
    static constexpr double kSoftFrom = 24.0;
    static constexpr double kSoftCeiling = 32.0;

    // A ring from a block has room for this rate's line, the commonest above the default:
    // a host at either rate keeps it.
    static constexpr double kRoomyRate = 48000.0;

    CHighPassDelay();
    // The ring from `ringPages` (while it has room), with room for kRoomyRate.
    explicit CHighPassDelay(zarn::CZeroedPages& ringPages);
    // The ring's length at a rate, in samples.
    static int32_t ringLengthAt(double fs);

    // ---- any thread that applies controls or prepares audio ----
    void setFeedback(double value) { feedback = value; }
    void setDryWet(double value) { dryWet = value; }
    void setDelaySeconds(double seconds); // call after setSampleRate
    void setHighPassCutoff(double hz);    // call after setSampleRate
    // Also sizes the line for the rate (allocates when its length changes; the resized
    // line starts empty). Not on the audio thread.
    void setSampleRate(double fs);
    // Empties the line; indices, glide, settings and the filter's state stay.
    void clear();
    // Puts the length at its target without a glide: an instance that starts playing
    // echoes at the time it is set to from the first note on.
    void settleGlide() { delaySmoothed = delayTarget; }
    int32_t ringSize() const { return ringLength; }

    // ---- audio thread: no allocation, no lock, no I/O ----
    double process(double x);
    // True when process(+0) would return what it returned last and change nothing but the
    // write position and the glide (and the read position it derives afresh each sample),
    // for as long as the input stays +0 and the settings stand: the ring holds only +0,
    // the high-pass fed +0 stays where it is, and neither time nor cutoff is modulated.
    bool silent() const;
    // process(+0) in that state, `frames` times; with the glide at its fixed point
    // (glideStill) it needs no step.
    bool glideStill() const
    {
        return sameBits((delaySmoothed - delayTarget) * glide + delayTarget, delaySmoothed);
    }
    void silentSteps(uint32_t frames, bool still)
    {
        if (!still)
        {
            double position = delaySmoothed;
            for (uint32_t f = 0; f < frames; ++f)
                position = (position - delayTarget) * glide + delayTarget;
            delaySmoothed = position;
        }
        writeIndex = zarn::ringIndexAfter(writeIndex, frames, ringLength);
    }

    zarn::CZeroedDoubles ring;
    bool ringWritten = false; // since the last clear; whoever writes the ring from outside sets it
    int32_t ringLength = 0;
    double feedback = 0.0;
    double dryWet = 0.0;
    double delaySmoothed = 10000.0;
    double delayTarget = 10000.0;
    int32_t readIndex = 0;
    int32_t writeIndex = 0;
    double sampleRate = 44100.0;
    double glide = kGlide; // per sample, for the rate
    double readFraction = 0.0;
    double feedbackModulation = 0.0;
    double dryWetModulation = 0.0;
    double timeModulation = 0.0; // 10 semitones per unit
    bool timeModulated = false;
    double highPassModulation = 0.0; // 96 semitones per unit
    bool highPassModulated = false;
    double highPassCutoff = 1000.0;
    CVAOnePoleFilter highPass;

private:
    double cachedTimeModulation = 0.0;
    double cachedTimeFactor = 1.0;
    double cachedHighPassModulation = 0.0;
    double cachedHighPassFactor = 1.0;
    // Consecutive +0 samples written into the ring, up to its size (then it holds only +0).
    // Anything that writes the ring from outside must clear it (and set ringWritten first).
    int32_t zeroRun = 0;
};
