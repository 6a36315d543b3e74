#pragma once
// One channel of a four-tap chorus. Taps sweep between 400 and 400 + 500 depth samples,
// driven by the main (u) and quadrature (v) outputs of a sine CLFO:
//   taps at b + d u, b + d v, b + d (1 - u), b + d (1 - v);  out = mean(taps) w + (1 - w) x
// The delays are those counts at 44.1 kHz and the same times in seconds at other rates;
// the depth follows its control by 0.999 per sample at 44.1 kHz (23 ms), likewise the same
// time at other rates. The mix w follows its control through two one-pole stages
// (zarn::CControlFollower, 5 ms), so a mix automated once per host block reaches the output
// without a zipper; once within 1e-7 of its control (settle) it takes the control.

#include "dsp/ControlFollower.h"
#include "dsp/LFO.h"
#include "dsp/SmoothingTime.h"
#include "dsp/UnitRange.h"
#include "dsp/ZeroBits.h"
#include "dsp/ZeroedDoubles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

class CFourTapChorus
{
public:
    static constexpr int kRingSize = 44100;
    static constexpr double kDepthGlide = 0.999;
    static constexpr double kMixSeconds = 0.005;

    CFourTapChorus();
    explicit CFourTapChorus(zarn::CZeroedPages& ringPages); // the ring from the block while it has room

    // ---- any thread that applies controls or prepares audio ----
    void setDryWet(double value) { mixTarget = value; }
    void setAmount(double value) { depthTarget = value; }
    void setRate(double hz);
    void setSampleRate(double fs); // call setRate afterwards
    // The base delay is fixed at 400 samples; the delay control has no effect here.
    void setDelay(double /*seconds*/) {}

    // ---- audio thread: no allocation, no lock, no I/O ----
    double process(double x);              // a run of one frame
    double process(double x, double fade); // the same, faded (Frames::process)

    // A run of process() calls: the state the frames move stays in locals between them (the
    // ring's writes would send it back to memory at every frame) until end(). The settings
    // stand through the run; the modulations are read at each frame.
    class Frames
    {
    public:
        explicit Frames(CFourTapChorus& chorus)
            : c(chorus)
            , ring(chorus.ring.data())
            , depth(chorus.depthSmoothed)
            , mix(chorus.mix)
            , phase(chorus.lfo.phase)
            , writeIndex(chorus.writeIndex)
            , zeroRun(chorus.zeroRun)
            , sine(chorus.lfo.sineRuns())
            , mixMoves(!chorus.mix.at(chorus.mixTarget))
        {}
        [[gnu::always_inline]] double process(double x) { return mixInto(sweep(), x); }
        // A frame while the chorus's switch fades it in or out: its input and wet share
        // scaled by `fade` (1 leaves both as they are, bit for bit).
        [[gnu::always_inline]] double process(double x, double fade)
        {
            const Sweep s = sweep();
            return mixSteps(s, fade * x, x, fade * s.wet);
        }
        // A frame's tap delays and wet share, which the frames' inputs do not move: a run
        // may take them ahead of its samples, and the two sides of a stereo pair whose sweeps
        // match (sweepsMatch) at the run's start may take one side's for both (their
        // modulation inputs take the same values at each frame, as the routes feed the pair).
        struct Sweep
        {
            double delays[4];
            double wet;
        };
        [[gnu::always_inline]] Sweep sweep();
        [[gnu::always_inline]] double mixInto(const Sweep& sweep, double x)
        {
            return mixSteps(sweep, x, x, sweep.wet);
        }
        // The other side of a pair takes the sweep's state this side moved, before its end().
        void takeSweep(const Frames& lead)
        {
            depth = lead.depth;
            mix = lead.mix;
            mixMoves = lead.mixMoves;
            phase = lead.phase;
        }
        void end()
        {
            c.depthSmoothed = depth;
            c.mix = mix;
            if (sine)
                c.lfo.phase = phase;
            c.writeIndex = writeIndex;
            c.zeroRun = zeroRun;
            c.ringWritten = c.ringWritten || wrote;
            for (int tap = 0; tap < 4; ++tap)
            {
                c.tapIndex[tap] = tapIndex[tap];
                c.tapFraction[tap] = tapFraction[tap];
            }
        }

    private:
        double readTap(int tap, double delay);
        // `input` into the ring, the taps' mean at wet share w over the dry x.
        [[gnu::always_inline]] double mixSteps(const Sweep& sweep, double input, double x, double w);

        CFourTapChorus& c;
        double* ring;
        double depth;
        zarn::CControlFollower mix;
        double phase;
        int32_t writeIndex;
        int32_t zeroRun;
        bool sine;     // the LFO's steps on the phase here, else its own render
        bool mixMoves; // a mix on its control holds it: no step
        bool wrote = false;
        int32_t tapIndex[4] = {};
        double tapFraction[4] = {};
    };
    // True when two choruses' sweeps (their taps' delays and wet shares) are the same at
    // every frame of a run: the same state and settings, the LFO a sine without rate
    // modulation, and the same modulation inputs.
    static bool sweepsMatch(const CFourTapChorus& a, const CFourTapChorus& b);
    // True when process(+0) would return +0 and change nothing but the LFO phase, the
    // write position and the smoothed depth and mix, for as long as the input stays +0 and
    // the settings stand: the ring holds only +0 (so every tap reads +0 wherever it sits),
    // the rate is not modulated and the LFO only steps its phase. The tap scratch
    // (tapIndex, tapFraction) is left as it was.
    bool silent() const { return zeroRun >= kRingSize && !rateModulated && lfo.phaseOnly(); }
    // process(+0) in that state, `frames` times, whose output is +0; with the smoothed depth
    // at its fixed point and the mix on its control (smoothersStill) they need no step.
    bool smoothersStill() const
    {
        return sameBits((depthSmoothed - depthTarget) * depthGlide + depthTarget, depthSmoothed) &&
               mix.at(mixTarget);
    }
    void silentSteps(uint32_t frames, bool still)
    {
        if (!still)
        {
            double depth = depthSmoothed;
            bool mixMoves = !mix.at(mixTarget);
            for (uint32_t f = 0; f < frames; ++f)
            {
                depth = (depth - depthTarget) * depthGlide + depthTarget;
                if (mixMoves)
                    mixMoves = mix.settle(mixTarget, mixFactor);
            }
            depthSmoothed = depth;
        }
        lfo.advancePhases(frames);
        writeIndex = zarn::ringIndexAfter(writeIndex, frames, kRingSize);
    }

    // Puts depth and mix at their targets without a glide: an instance that starts
    // playing sounds as set from the first note on.
    void settleSmoothers()
    {
        depthSmoothed = depthTarget;
        settleMix();
    }
    // Puts the mix at its control: with nothing sounding through the chorus a new mix holds
    // at once.
    void settleMix() { mix.snap(mixTarget); }

    // Forgets every sound it holds: the ring is all of it (the taps read nothing else), so
    // from here the chorus gives exactly +0 until sound enters it. Every slot to +0; nothing
    // to do when the ring holds only +0 already. A ring no one has written is not touched:
    // its pages stay untouched until audio needs them.
    void clear()
    {
        if (zeroRun >= kRingSize)
            return;
        if (ringWritten)
            std::fill(ring.begin(), ring.end(), 0.0);
        ringWritten = false;
        zeroRun = kRingSize;
    }

    zarn::CZeroedDoubles ring{kRingSize};
    bool ringWritten = false; // since the last clear; whoever writes the ring from outside sets it
    zarn::CControlFollower mix{0.0, 0.0};
    double mixTarget = 0.0;
    int32_t tapIndex[4] = {};
    double tapFraction[4] = {};
    int32_t writeIndex = 0;
    double delayOffset = 0.0;
    double depthSmoothed = 0.0;
    double depthTarget = 0.0;
    int32_t baseDelay = 400;
    double depthModulation = 0.0;
    double mixModulation = 0.0;
    double rate = 0.0;
    bool rateModulated = false;
    double rateModulation = 0.0; // 48 semitones per unit
    CLFO lfo;
    // Delay samples at the current rate per delay sample at 44.1 kHz (exactly 1 there).
    double frameScale = 1.0;
    double depthGlide = kDepthGlide; // per sample, for the rate
    double mixFactor = zarn::onePoleFactor(kMixSeconds, 44100.0);

private:
    void followRate();
    static double clampTap(double delay, double base);

    double cachedRateModulation = 0.0;
    double cachedRateFactor = 1.0;
    // Consecutive +0 samples written into the ring, up to its size (then it holds only +0).
    // Anything that writes the ring from outside must clear it (and set ringWritten first).
    int32_t zeroRun = 0;
};

// A tap may reach back at most to the oldest slot; a NaN delay reads the base instead.
[[gnu::always_inline]] inline double CFourTapChorus::clampTap(double delay, double base)
{
    constexpr double kLongest = CFourTapChorus::kRingSize - 1;
    if (delay > kLongest)
        return kLongest;
    if (delay >= 0.0)
        return delay;
    return (delay != delay && base >= 0.0 && base <= kLongest) ? base : 0.0;
}

[[gnu::always_inline]] inline double CFourTapChorus::Frames::readTap(int tap, double delay)
{
    int n = static_cast<int>(delay);
    int index = writeIndex - n;
    if (index < 0)
        index += kRingSize;
    tapIndex[tap] = index;
    tapFraction[tap] = delay - n;
    int before = (index == 0) ? kRingSize - 1 : index - 1;
    return (1.0 - tapFraction[tap]) * ring[index] + tapFraction[tap] * ring[before];
}

[[gnu::always_inline]] inline CFourTapChorus::Frames::Sweep CFourTapChorus::Frames::sweep()
{
    if (c.rateModulated)
        c.followRate(); // the LFO's increment; its phase stays here

    depth = (depth - c.depthTarget) * c.depthGlide + c.depthTarget;
    if (mixMoves)
        mixMoves = mix.settle(c.mixTarget, c.mixFactor);

    double q = 0.0;
    double m = sine ? c.lfo.sineStep(phase, q) : c.lfo.render(&q);
    double u = 0.5 * m + 0.5;
    double v = 0.5 * q + 0.5;

    double d = std::fabs(c.depthModulation + depth) * 500.0 * c.frameScale;
    double b = (c.baseDelay + c.delayOffset) * c.frameScale;

    return {{clampTap(b + d * u, b), clampTap(b + d * v, b), clampTap(b + d * (1.0 - u), b),
             clampTap(b + d * (1.0 - v), b)},
            zarn::clampUnit(c.mixModulation + mix.value)};
}

[[gnu::always_inline]] inline double CFourTapChorus::Frames::mixSteps(const Sweep& sweep, double input,
                                                                      double x, double w)
{
    double tap1 = readTap(0, sweep.delays[0]);
    double tap2 = readTap(1, sweep.delays[1]);
    double tap3 = readTap(2, sweep.delays[2]);
    double tap4 = readTap(3, sweep.delays[3]);

    ring[writeIndex] = input;
    wrote = true;
    if (++writeIndex >= kRingSize)
        writeIndex = 0;
    zeroRun = isPositiveZero(input) ? (zeroRun < kRingSize ? zeroRun + 1 : kRingSize) : 0;

    return (tap1 + tap2 + tap3 + tap4) * w * 0.25 + (1.0 - w) * x;
}
