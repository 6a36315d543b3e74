#pragma once
// One channel of a feedback delay whose wet output passes a TPT one-pole high-pass:
//   tap = ring[D samples ago];  ring[w] = soften(clamp(fb, 0, 1) tap) + x
// soften (zarn::softCeiling) is the identity up to kSoftFrom: at feedback 1 the loop is
// lossless, and only loud echoes lose level on each pass, so a held note cannot grow it
// without bound.
//   out = (1 - w) x + w highPass(tap)
// The mix w follows its control through two one-pole stages (zarn::CControlFollower, 5 ms),
// so a mix automated once per host block reaches the output without a zipper; once within
// 1e-7 of its control (settle) it takes the control.
// The length glides to its target (0.9999 per sample at 44.1 kHz, 0.23 s); the line holds the longest time
// the delay control can ask for at the current rate. Only the wet output is filtered, not
// the circulating repeats.

#include "dsp/ControlFollower.h"
#include "dsp/SmoothingTime.h"
#include "dsp/SoftCeiling.h"
#include "dsp/UnitRange.h"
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
    static constexpr double kMixSeconds = 0.005;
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
    // Forgets every sound it holds, the line and the high-pass's state together: from here
    // the delay gives exactly +0 until sound enters it. Indices, glide, mix and settings stay.
    void clear();
    // Puts the length at its target without a glide: an instance that starts playing
    // echoes at the time it is set to from the first note on.
    void settleGlide() { delaySmoothed = delayTarget; }
    // Puts the mix at its control: with nothing sounding through the delay a new mix holds
    // at once.
    void settleMix() { mix.snap(dryWet); }
    int32_t ringSize() const { return ringLength; }

    // ---- audio thread: no allocation, no lock, no I/O ----
    double process(double x);              // a run of one frame
    double process(double x, double fade); // the same, faded (Frames::process)

    // A run of process() calls: the state the frames move stays in locals between them (the
    // ring's writes would send it back to memory at every frame) until end(). The settings
    // stand through the run; the modulations are read at each frame.
    class Frames
    {
    public:
        explicit Frames(CHighPassDelay& delay)
            : c(delay)
            , ring(delay.ring.data())
            , length(delay.ringLength)
            , position(delay.delaySmoothed)
            , readIndex(delay.readIndex)
            , writeIndex(delay.writeIndex)
            , zeroRun(delay.zeroRun)
            , readFraction(delay.readFraction)
            , mix(delay.mix)
            , mixMoves(!delay.mix.at(delay.dryWet))
        {}
        [[gnu::always_inline]] double process(double x) { return mixInto(sweep(), x); }
        // A frame while the delay's switch fades it in or out: its input and wet share scaled
        // by `fade` (1 leaves both as they are, bit for bit).
        [[gnu::always_inline]] double process(double x, double fade)
        {
            const Sweep s = sweep();
            return mixSteps(s, fade * x, x, fade * s.wet);
        }

        // A frame's read position and shares, which the frames' inputs do not move: a run
        // may take them ahead of its samples. The high-pass cutoff's step stays with the
        // samples, on the modulation the sweep found.
        struct Sweep
        {
            int32_t back; // whole samples
            double fraction;
            double feedback;
            double wet;
            double highPass; // the cutoff's modulation input
        };
        [[gnu::always_inline]] Sweep sweep();
        [[gnu::always_inline]] double mixInto(const Sweep& sweep, double x)
        {
            return mixSteps(sweep, x, x, sweep.wet);
        }

        void end()
        {
            c.delaySmoothed = position;
            c.readIndex = readIndex;
            c.writeIndex = writeIndex;
            c.zeroRun = zeroRun;
            c.readFraction = readFraction;
            c.ringWritten = c.ringWritten || wrote;
            c.mix = mix;
        }

    private:
        // `input` into the line, the filtered tap at wet share w over the dry x.
        [[gnu::always_inline]] double mixSteps(const Sweep& sweep, double input, double x, double w);

        CHighPassDelay& c;
        double* ring;
        int32_t length;
        double position;
        int32_t readIndex;
        int32_t writeIndex;
        int32_t zeroRun;
        double readFraction;
        zarn::CControlFollower mix;
        bool mixMoves; // a mix on its control holds it: no step
        bool wrote = false;
    };
    // True when process(+0) would return what it returned last and change nothing but the
    // write position and the glide (and the read position it derives afresh each sample),
    // for as long as the input stays +0 and the settings stand: the ring holds only +0,
    // the high-pass fed +0 stays where it is, and neither time nor cutoff is modulated.
    bool silent() const;
    // process(+0) in that state, `frames` times; with the glide at its fixed point and the
    // mix on its control (smoothersStill) it needs no step.
    bool smoothersStill() const
    {
        return sameBits((delaySmoothed - delayTarget) * glide + delayTarget, delaySmoothed) && mix.at(dryWet);
    }
    void silentSteps(uint32_t frames, bool still)
    {
        if (!still)
        {
            double position = delaySmoothed;
            bool mixMoves = !mix.at(dryWet);
            for (uint32_t f = 0; f < frames; ++f)
            {
                position = (position - delayTarget) * glide + delayTarget;
                if (mixMoves)
                    mixMoves = mix.settle(dryWet, mixFactor);
            }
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
    zarn::CControlFollower mix{0.0, 0.0};
    double mixFactor = zarn::onePoleFactor(kMixSeconds, 44100.0);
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
    double timeFactor(); // the time modulation's factor, 10 semitones per unit
    void followHighPass();

    double cachedTimeModulation = 0.0;
    double cachedTimeFactor = 1.0;
    double cachedHighPassModulation = 0.0;
    double cachedHighPassFactor = 1.0;
    // Consecutive +0 samples written into the ring, up to its size (then it holds only +0).
    // Anything that writes the ring from outside must clear it (and set ringWritten first).
    int32_t zeroRun = 0;
};

[[gnu::always_inline]] inline CHighPassDelay::Frames::Sweep CHighPassDelay::Frames::sweep()
{
    double ft = 1.0;
    if (c.timeModulated && 10.0 * c.timeModulation != 0.0)
        ft = c.timeFactor();

    position = (position - c.delayTarget) * c.glide + c.delayTarget;
    if (mixMoves)
        mixMoves = mix.settle(c.dryWet, c.mixFactor);

    double D = position * ft;
    if (D > length - 1)
        D = length - 1;
    else if (!(D >= 0.0))
        D = 0.0; // NaN or negative: never read outside the ring

    int n = static_cast<int>(D);
    return {n, D - n, zarn::clampUnit(c.feedbackModulation + c.feedback),
            zarn::clampUnit(c.dryWetModulation + mix.value), c.highPassModulation};
}

[[gnu::always_inline]] inline double CHighPassDelay::Frames::mixSteps(const Sweep& sweep, double input,
                                                                      double x, double w)
{
    readIndex = writeIndex - sweep.back;
    if (readIndex < 0)
        readIndex += length;
    readFraction = sweep.fraction;
    int before = (readIndex == 0) ? length - 1 : readIndex - 1;
    double tap = (1.0 - readFraction) * ring[readIndex] + readFraction * ring[before];

    double echo = sweep.feedback * tap;
    if (!(echo <= kSoftFrom && echo >= -kSoftFrom))
        echo = zarn::softCeiling(echo, kSoftFrom, kSoftCeiling);
    const double written = echo + input;
    ring[writeIndex] = written;
    wrote = true;
    if (++writeIndex >= length)
        writeIndex = 0;
    zeroRun = isPositiveZero(written) ? (zeroRun < length ? zeroRun + 1 : length) : 0;

    if (c.highPassModulated)
    {
        c.highPassModulation = sweep.highPass;
        c.followHighPass();
    }

    double y = c.highPass.process(tap);
    return (1.0 - w) * x + w * y;
}
