#pragma once
// Last stage of a voice: smoothed gain and pan (0.9 per sample at 44.1 kHz, 0.22 ms), velocity gain
// 10^(range (v/128 - 0.75) / 20) (unity at velocity 96), amplitude modulation of 33 dB
// per unit, and a linear pan law: left = (1 - p) x g, right = (1 + p) x g.

#include "dsp/CurveKernels.h"
#include "dsp/ExpGain.h"
#include "dsp/SmoothingTime.h"

#include <type_traits>

class CVoiceAmp
{
public:
    static constexpr double kSmoothing = 0.9;

    // ---- any thread that applies controls ----
    void setSampleRate(double fs) { smoothing = zarn::smoothingFactorAt(kSmoothing, fs); }
    void setGainDb(double dB);
    // The level in dB and its range: modulation moves it no further (zarn::CExpGain::holdWithin).
    void holdModulatedLevel(double levelDb, double lowestDb, double highestDb)
    {
        modulation.holdWithin(levelDb, lowestDb, highestDb);
    }
    void setPan(double p) { panTarget = p; }
    void setVelocityRangeDb(double range);
    // The velocity gain at velocity 96 for a range, which the normaliser divides out.
    static double velocityNormaliserFor(double range);
    // ---- audio thread (note-on) ----
    void setVelocity(int v);

    // ---- audio thread: no allocation, no lock, no I/O ----
    // Returns the left sample and writes the right one.
    double process(double x, double& right);
    double process(double x, double* right)
    {
        double r = 0.0;
        double left = process(x, r);
        if (right)
            *right = r;
        return left;
    }

    // process's steps after the modulation gain, for a double or lanes of them (one amplifier
    // per lane; GCC vectors): the followers pan and gain one sample on, then the sides.
    // kUnitVelocity: velocityGain and velocityNormaliser are exactly 1, so multiplying and
    // dividing by them would leave every value as it is, and are left out.
    template <class V, bool kUnitVelocity = false>
    [[gnu::always_inline]] static void processSteps(V x, V& pan, V& gain, V panTarget, V gainTarget,
                                                    V smoothing, V panMod, V modGain, V velocityGain,
                                                    V velocityNormaliser, V& left, V& right)
    {
        followSteps(pan, gain, panTarget, gainTarget, smoothing);
        const V one = zarn::splat<V>(1.0);
        const V p = panSteps(pan, panMod);
        sideSteps<V, kUnitVelocity>(x, one + p, one - p, gain, modGain, velocityGain, velocityNormaliser,
                                    left, right);
    }
    // The followers one sample on.
    template <class V>
    [[gnu::always_inline]] static void followSteps(V& pan, V& gain, V panTarget, V gainTarget, V smoothing)
    {
        pan = (pan - panTarget) * smoothing + panTarget;
        gain = (gain - gainTarget) * smoothing + gainTarget;
    }
    // The modulated pan, held to one unit each way; a NaN pan modulation centres.
    template <class V>
    [[gnu::always_inline]] static V panSteps(V pan, V panMod)
    {
        const V one = zarn::splat<V>(1.0);
        const V p0 = pan + panMod;
        return zarn::pick(p0 > one, one, zarn::pick(p0 >= -one, p0, zarn::pick(p0 != p0, V{}, -one)));
    }
    // The sides, from the pan's factors 1 + p (right) and 1 - p (left).
    template <class V, bool kUnitVelocity = false>
    [[gnu::always_inline]] static void sideSteps(V x, V rightPan, V leftPan, V gain, V modGain,
                                                 V velocityGain, V velocityNormaliser, V& left, V& right)
    {
        if constexpr (kUnitVelocity)
        {
            right = rightPan * x * gain * modGain;
            left = leftPan * x * gain * modGain;
            return;
        }
        const V r = rightPan * x * gain * modGain * velocityGain;
        const V l = leftPan * x * gain * modGain * velocityGain;
        if constexpr (std::is_same_v<V, double>)
        {
            // Both sides' divisions in one instruction: each lane divides exactly its side's
            // product.
            using Pair = double __attribute__((vector_size(2 * sizeof(double))));
            const Pair sides = Pair{r, l} / Pair{velocityNormaliser, velocityNormaliser};
            right = sides[0];
            left = sides[1];
        }
        else
        {
            right = r / velocityNormaliser;
            left = l / velocityNormaliser;
        }
    }

    // The modulation gain process applies, into modGain: an owner that runs the steps itself
    // over samples with the modulation still takes it once.
    [[gnu::always_inline]] double refreshModGain()
    {
        modGain = modulation.gainFor(gainModOn, gainMod);
        return modGain;
    }

    double gain = 1.0;
    double pan = 0.0;
    double gainTarget = 1.0;
    double panTarget = 0.0;
    double gainMod = 0.0;
    double modGain = 1.0;
    bool gainModOn = false;
    double panMod = 0.0;
    double velocityGain = 1.0;
    double velocityRangeDb = 0.0;
    double velocityNormaliser = 1.0;
    double smoothing = kSmoothing; // per sample, for the rate

private:
    zarn::CExpGain modulation{33.0};
};

// ---- audio thread: no allocation, no lock, no I/O ----
inline double CVoiceAmp::process(double x, double& right)
{
    refreshModGain();
    double left = 0.0;
    processSteps(x, pan, gain, panTarget, gainTarget, smoothing, panMod, modGain, velocityGain,
                 velocityNormaliser, left, right);
    return left;
}
