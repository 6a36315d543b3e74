#include "dsp/HighPassDelay.h"
#include "dsp/UnitRange.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t samplesFor(double fs)
{
    const double samples = std::ceil(CHighPassDelay::kLongestSeconds * fs);
    if (!(samples >= 2.0))
        return 2; // the shortest line that interpolates between two slots
    if (samples > CHighPassDelay::kMostSamples)
        return CHighPassDelay::kMostSamples;
    return static_cast<int32_t>(samples);
}

} // namespace

CHighPassDelay::CHighPassDelay()
{
    highPass.filterType = 1;
    highPass.reset();
    ringLength = samplesFor(sampleRate);
    ring.assign(static_cast<size_t>(ringLength), 0.0);
}

void CHighPassDelay::setDelaySeconds(double seconds)
{
    delayTarget = sampleRate * std::fmin(seconds, kLongestSeconds);
    if (delayTarget > ringLength)
        delayTarget = ringLength; // rates above kMostSamples per second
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
    const int32_t length = samplesFor(fs);
    if (length == ringLength)
        return;
    ring.assign(static_cast<size_t>(length), 0.0);
    ringLength = length;
    writeIndex = 0;
    readIndex = 0;
}

void CHighPassDelay::clear()
{
    std::fill(ring.begin(), ring.end(), 0.0);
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
    if (D > ringLength - 1)
        D = ringLength - 1;
    else if (!(D >= 0.0))
        D = 0.0; // NaN or negative: never read outside the ring

    int n = static_cast<int>(D);
    readIndex = writeIndex - n;
    if (readIndex < 0)
        readIndex += ringLength;
    readFraction = D - n;
    int before = (readIndex == 0) ? ringLength - 1 : readIndex - 1;
    double tap = (1.0 - readFraction) * ring[readIndex] + readFraction * ring[before];

    double g = clampUnit(feedbackModulation + feedback);
    ring[writeIndex] = g * tap + x;
    if (++writeIndex >= ringLength)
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
