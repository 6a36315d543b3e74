/*
 * Out-of-line comb setters: frequency becomes a period in samples, dB becomes a linear gain, and
 * reset clears the state.
 */
#include "dsp/TunedComb.h"

#include "dsp/SoftCeiling.h"

#include <cmath>
#include <cstring>

void CTunedComb::setFrequency(double f)
{
    // lowest is fs / 4410, so the period never exceeds the ring: at 44.1 kHz, any frequency below
    // 10 Hz gives 4410 samples.
    double lowest = sampleRate / kRingSize;
    period = sampleRate / (f > lowest ? f : lowest); // a NaN frequency takes the lowest
}

double CTunedComb::soften(double echo)
{
    return zarn::softCeiling(echo, kSoftFrom, kSoftCeiling);
}

void CTunedComb::setGainDb(double dB)
{
    outputGain = std::pow(10.0, dB / 20.0);
}

void CTunedComb::reset()
{
    if (ringWritten)
        std::memset(ring.data(), 0, kRingSize * sizeof(double));
    ringWritten = false;
    dcBlocker.reset();
}
