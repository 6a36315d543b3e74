#include "dsp/TunedComb.h"

#include <cmath>
#include <cstring>

void CTunedComb::setFrequency(double f)
{
    double lowest = sampleRate / kRingSize;
    period = sampleRate / (f > lowest ? f : lowest); // a NaN frequency takes the lowest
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

// ---- audio thread: no allocation, no lock, no I/O ----
void CTunedComb::setPitchOffset(double semitones)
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

double CTunedComb::process(double x)
{
    boostGain = boost.gainFor(boostOn, boostAmount);
    delaySmoothed = (delaySmoothed - delayTarget) * 0.999 + delayTarget;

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

    ring[writeIndex] = feedbackSign * (fb * tap) + x;
    ringWritten = true;
    if (++writeIndex >= kRingSize)
        writeIndex = 0;

    double y = ((1.0 - dryWet) * x + dryWet * tap) * outputGain * boostGain;
    return dcBlocker.process(y);
}
