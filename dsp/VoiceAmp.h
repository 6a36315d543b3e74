#pragma once
// Last stage of a voice: smoothed gain and pan (0.9 per sample at 44.1 kHz, 0.22 ms), velocity gain
// 10^(range (v/128 - 0.75) / 20) (unity at velocity 96), amplitude modulation of 33 dB
// per unit, and a linear pan law: left = (1 - p) x g, right = (1 + p) x g.

#include "dsp/ExpGain.h"
#include "dsp/SmoothingTime.h"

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
    pan = (pan - panTarget) * smoothing + panTarget;
    gain = (gain - gainTarget) * smoothing + gainTarget;
    refreshModGain();
    double p = pan + panMod;
    if (p > 1.0)
        p = 1.0;
    else if (!(p >= -1.0))
        p = (p != p) ? 0.0 : -1.0; // a NaN pan modulation centres
    // Both sides' divisions in one instruction: each lane divides exactly its side's product.
    using Pair = double __attribute__((vector_size(2 * sizeof(double))));
    const Pair sides =
        Pair{(1.0 + p) * x * gain * modGain * velocityGain, (1.0 - p) * x * gain * modGain * velocityGain} /
        Pair{velocityNormaliser, velocityNormaliser};
    right = sides[0];
    return sides[1];
}
