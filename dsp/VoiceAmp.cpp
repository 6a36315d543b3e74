/*
 * Converts dB settings and note velocity into the amplifier's linear gains.
 */
#include "dsp/VoiceAmp.h"

#include <cmath>

void CVoiceAmp::setGainDb(double dB)
{
    gainTarget = std::pow(10.0, dB / 20.0);
}

void CVoiceAmp::setVelocityRangeDb(double range)
{
    velocityRangeDb = range;
    velocityNormaliser = velocityNormaliserFor(range);
}

double CVoiceAmp::velocityNormaliserFor(double range)
{
    // Velocity 96 gives 96 / 128 = 0.75 of the range, so this equals setVelocity's gain at 96.
    return std::pow(10.0, 0.75 * range / 20.0);
}

void CVoiceAmp::setVelocity(int v)
{
    // /128, not /127: velocity 96 sits exactly at 0.75 of the range
    velocityGain = std::pow(10.0, ((v * velocityRangeDb) / 20.0) / 128.0);
}
