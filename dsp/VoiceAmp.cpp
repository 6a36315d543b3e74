#include "dsp/VoiceAmp.h"

#include <cmath>

void CVoiceAmp::setGainDb(double dB) { gainTarget = std::pow(10.0, dB / 20.0); }

void CVoiceAmp::setVelocityRangeDb(double range)
{
    velocityRangeDb = range;
    velocityNormaliser = std::pow(10.0, 0.75 * range / 20.0);
}

void CVoiceAmp::setVelocity(int v)
{
    // /128, not /127: velocity 96 sits exactly at 0.75 of the range
    velocityGain = std::pow(10.0, ((v * velocityRangeDb) / 20.0) / 128.0);
}

// ---- audio thread: no allocation, no lock, no I/O ----
double CVoiceAmp::process(double x, double& right)
{
    pan = (pan - panTarget) * 0.9 + panTarget;
    gain = (gain - gainTarget) * 0.9 + gainTarget;
    modGain = modulation.gainFor(gainModOn, gainMod);
    double p = pan + panMod;
    if (p > 1.0)
        p = 1.0;
    else if (!(p >= -1.0))
        p = (p != p) ? 0.0 : -1.0; // a NaN pan modulation centres
    right = (1.0 + p) * x * gain * modGain * velocityGain / velocityNormaliser;
    return (1.0 - p) * x * gain * modGain * velocityGain / velocityNormaliser;
}
