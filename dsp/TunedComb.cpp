#include "dsp/TunedComb.h"

#include <cmath>
#include <cstring>

void CTunedComb::setFrequency(double f)
{
    double lowest = sampleRate / kRingSize;
    period = sampleRate / (f > lowest ? f : lowest); // a NaN frequency takes the lowest
}

double CTunedComb::soften(double echo)
{
    if (echo <= kSoftFrom && echo >= -kSoftFrom)
        return echo;
    constexpr double span = kSoftCeiling - kSoftFrom;
    const double bent = kSoftFrom + span * std::tanh((std::fabs(echo) - kSoftFrom) / span);
    return std::copysign(bent, echo);
}

void CTunedComb::setGainDb(double dB)
{
    outputGain = std::pow(10.0, dB / 20.0);
}

void CTunedComb::reset()
{
    if (ringWritten)
        std::memset(ring, 0, sizeof(ring));
    ringWritten = false;
    dcBlocker.reset();
}
