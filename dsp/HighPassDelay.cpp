#include "dsp/HighPassDelay.h"

#include "dsp/SoftCeiling.h"
#include "dsp/UnitRange.h"
#include "dsp/ZeroBits.h"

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
    ring = zarn::CZeroedDoubles(static_cast<size_t>(ringLength));
}

CHighPassDelay::CHighPassDelay(zarn::CZeroedPages& ringPages)
{
    highPass.filterType = 1;
    highPass.reset();
    ringLength = samplesFor(sampleRate);
    ring = zarn::CZeroedDoubles(ringPages, static_cast<size_t>(std::max(ringLength, samplesFor(kRoomyRate))));
}

int32_t CHighPassDelay::ringLengthAt(double fs)
{
    return samplesFor(fs);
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
    glide = zarn::smoothingFactorAt(kGlide, fs);
    mixFactor = zarn::onePoleFactor(kMixSeconds, fs);
    highPass.setSampleRate(fs);
    const int32_t length = samplesFor(fs);
    if (length == ringLength)
        return;
    // The line starts over at +0: in its slots of a block while they have room (they are
    // the block's either way), else in a ring of the new length.
    if (ring.inBlock() && static_cast<size_t>(length) <= ring.size())
    {
        if (ringWritten)
            std::fill(ring.begin(), ring.end(), 0.0);
    }
    else
    {
        ring = zarn::CZeroedDoubles(static_cast<size_t>(length));
    }
    ringWritten = false;
    ringLength = length;
    writeIndex = 0;
    readIndex = 0;
    zeroRun = ringLength;
}

void CHighPassDelay::clear()
{
    highPass.reset(); // a state left behind would ring out of an empty line
    if (zeroRun >= ringLength)
        return;      // the ring holds only +0 already
    if (ringWritten) // a ring no one has written is left untouched
        std::fill(ring.begin(), ring.end(), 0.0);
    ringWritten = false;
    zeroRun = ringLength;
}

// ---- audio thread: no allocation, no lock, no I/O ----
double CHighPassDelay::process(double x)
{
    Frames frames(*this);
    const double y = frames.process(x);
    frames.end();
    return y;
}

double CHighPassDelay::process(double x, double fade)
{
    Frames frames(*this);
    const double y = frames.process(x, fade);
    frames.end();
    return y;
}

bool CHighPassDelay::silent() const
{
    // A +0 ring gives a +0 tap wherever the glide puts it, the feedback (held to 0..1)
    // writes +0 back, and the high-pass fed +0 either holds its state or not: the one
    // step below tells. With its state held, its output and so the mix repeat.
    if (zeroRun < ringLength || timeModulated || highPassModulated || !std::isfinite(highPass.alpha))
        return false;
    const double z1 = highPass.z1;
    const double v = (0.0 - z1) * highPass.alpha;
    const double lp = v + z1;
    return sameBits(lp + v, z1);
}

double CHighPassDelay::timeFactor()
{
    if (timeModulation != cachedTimeModulation)
    {
        cachedTimeModulation = timeModulation;
        cachedTimeFactor = std::pow(2.0, 10.0 * timeModulation / 12.0);
    }
    return cachedTimeFactor;
}

// The high-pass modulation's step of process(): 96 semitones per unit.
void CHighPassDelay::followHighPass()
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
