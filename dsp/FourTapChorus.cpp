#include "dsp/FourTapChorus.h"
#include "dsp/UnitRange.h"
#include "dsp/ZeroBits.h"

#include <cmath>

namespace {

// A tap may reach back at most to the oldest slot; a NaN delay reads the base instead.
double clampTapDelay(double delay, double base)
{
    constexpr double kLongest = CFourTapChorus::kRingSize - 1;
    if (delay > kLongest)
        return kLongest;
    if (delay >= 0.0)
        return delay;
    return (delay != delay && base >= 0.0 && base <= kLongest) ? base : 0.0;
}

} // namespace

CFourTapChorus::CFourTapChorus()
{
    lfo.start();
}

CFourTapChorus::CFourTapChorus(zarn::CZeroedPages& ringPages) : ring(ringPages, kRingSize)
{
    lfo.start();
}

void CFourTapChorus::setSampleRate(double fs)
{
    lfo.setSampleRate(fs);
    depthGlide = zarn::smoothingFactorAt(kDepthGlide, fs);
    mixGlide = zarn::smoothingFactorAt(kMixGlide, fs);
    const double scale = fs / 44100.0;
    frameScale = (scale > 0.0 && scale <= 1e3) ? scale : 1.0; // NaN or absurd rates: as at 44.1 kHz
}

void CFourTapChorus::setRate(double hz)
{
    rate = hz;
    lfo.baseFrequency = hz;
    lfo.COscillator::update();
}

// ---- audio thread: no allocation, no lock, no I/O ----
double CFourTapChorus::readTap(int tap, double delay)
{
    int n = static_cast<int>(delay);
    int index = writeIndex - n;
    if (index < 0)
        index += kRingSize;
    tapIndex[tap] = index;
    tapFraction[tap] = delay - n;
    int before = (index == 0) ? kRingSize - 1 : index - 1;
    return (1.0 - tapFraction[tap]) * ring[index] + tapFraction[tap] * ring[before];
}

double CFourTapChorus::process(double x)
{
    if (rateModulated)
    {
        double semitones = 48.0 * rateModulation;
        if (rateModulation != cachedRateModulation)
        {
            cachedRateModulation = rateModulation;
            cachedRateFactor = (semitones == 0.0) ? 1.0 : std::pow(2.0, semitones / 12.0);
        }
        lfo.baseFrequency = rate * cachedRateFactor;
        lfo.COscillator::update();
    }

    depthSmoothed = (depthSmoothed - depthTarget) * depthGlide + depthTarget;
    mixSmoothed = (mixSmoothed - mixTarget) * mixGlide + mixTarget;

    double q = 0.0;
    double m = lfo.render(&q);
    double u = 0.5 * m + 0.5;
    double v = 0.5 * q + 0.5;

    double d = std::fabs(depthModulation + depthSmoothed) * 500.0 * frameScale;
    double b = (baseDelay + delayOffset) * frameScale;

    double tap1 = readTap(0, clampTapDelay(b + d * u, b));
    double tap2 = readTap(1, clampTapDelay(b + d * v, b));
    double tap3 = readTap(2, clampTapDelay(b + d * (1.0 - u), b));
    double tap4 = readTap(3, clampTapDelay(b + d * (1.0 - v), b));

    ring[writeIndex] = x;
    ringWritten = true;
    if (++writeIndex >= kRingSize)
        writeIndex = 0;
    zeroRun = isPositiveZero(x) ? (zeroRun < kRingSize ? zeroRun + 1 : kRingSize) : 0;

    double w = zarn::clampUnit(mixModulation + mixSmoothed);
    return (tap1 + tap2 + tap3 + tap4) * w * 0.25 + (1.0 - w) * x;
}
