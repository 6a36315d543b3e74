#include "dsp/HighPassDelay.h"
#include "dsp/UnitRange.h"

#include <cmath>
#include <cstring>

CHighPassDelay::CHighPassDelay()
{
    highPass.filterType = 1;
    highPass.reset();
}

void CHighPassDelay::setDelaySeconds(double seconds)
{
    double longest = kRingSize / sampleRate;
    delayTarget = sampleRate * std::fmin(seconds, longest);
    if (!(delayTarget >= 0.0))
        delayTarget = 0.0; // negative or NaN times would glide the line out of its ring
}

void CHighPassDelay::setHighPassCutoff(double hz)
{
    highPassCutoff = hz;
    highPass.cutoffControl = hz;
    highPass.update();
}

void CHighPassDelay::setSampleRate(double fs)
{
    sampleRate = fs;
    highPass.setSampleRate(fs);
}

void CHighPassDelay::clear()
{
    std::memset(ring, 0, sizeof(ring));
}

// ---- audio thread: no allocation, no lock, no I/O ----
double CHighPassDelay::process(double x)
{
    double ft = 1.0;
    if (timeModulated && 10.0 * timeModulation != 0.0)
    {
        if (timeModulation != cachedTimeModulation)
        {
            cachedTimeModulation = timeModulation;
            cachedTimeFactor = std::pow(2.0, 10.0 * timeModulation / 12.0);
        }
        ft = cachedTimeFactor;
    }

    delaySmoothed = (delaySmoothed - delayTarget) * 0.9999 + delayTarget;

    double D = delaySmoothed * ft;
    if (D > kRingSize - 1)
        D = kRingSize - 1;
    else if (!(D >= 0.0))
        D = 0.0; // NaN or negative: never read outside the ring

    int n = static_cast<int>(D);
    readIndex = writeIndex - n;
    if (readIndex < 0)
        readIndex += kRingSize;
    readFraction = D - n;
    int before = (readIndex == 0) ? kRingSize - 1 : readIndex - 1;
    double tap = (1.0 - readFraction) * ring[readIndex] + readFraction * ring[before];

    double g = clampUnit(feedbackModulation + feedback);
    ring[writeIndex] = g * tap + x;
    if (++writeIndex >= kRingSize)
        writeIndex = 0;

    if (highPassModulated)
    {
        double semitones = 96.0 * highPassModulation;
        if (highPassModulation != cachedHighPassModulation)
        {
            cachedHighPassModulation = highPassModulation;
            cachedHighPassFactor = (semitones == 0.0) ? 1.0 : std::pow(2.0, semitones / 12.0);
        }
        highPass.cutoffControl = highPassCutoff * cachedHighPassFactor;
        highPass.update();
    }

    double y = highPass.process(tap);
    double w = clampUnit(dryWetModulation + dryWet);
    return (1.0 - w) * x + w * y;
}
