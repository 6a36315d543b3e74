/*
 * Starts the chorus's LFO, derives the per-rate glide, mix and delay factors, and runs single
 * frames. Each process() builds a Frames over this chorus, takes one frame and writes the state
 * back with end(). sweepsMatch compares bit for bit every state, setting and modulation input that
 * sweep() reads.
 */
#include "dsp/FourTapChorus.h"

#include "dsp/ZeroBits.h"

#include <cmath>

CFourTapChorus::CFourTapChorus()
{
    // The LFO runs from construction, so a chorus swept before any setup still moves its taps.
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
    mixFactor = zarn::onePoleFactor(kMixSeconds, fs);
    const double scale = fs / 44100.0;
    // At 48 kHz the scale is about 1.088, so the 400-sample base becomes about 435 samples, the
    // same 9.07 ms.
    frameScale = (scale > 0.0 && scale <= 1e3) ? scale : 1.0; // NaN or absurd rates: as at 44.1 kHz
}

void CFourTapChorus::setRate(double hz)
{
    rate = hz;
    lfo.baseFrequency = hz;
    lfo.COscillator::update();
}

// ---- audio thread: no allocation, no lock, no I/O ----
double CFourTapChorus::process(double x)
{
    Frames frames(*this);
    const double y = frames.process(x);
    frames.end();
    return y;
}

double CFourTapChorus::process(double x, double fade)
{
    Frames frames(*this);
    const double y = frames.process(x, fade);
    frames.end();
    return y;
}

bool CFourTapChorus::sweepsMatch(const CFourTapChorus& a, const CFourTapChorus& b)
{
    const CLFO& la = a.lfo;
    const CLFO& lb = b.lfo;
    // Rate modulation is excluded: followRate changes the increment at each frame from the
    // modulation input.
    return !a.rateModulated && !b.rateModulated && la.sineRuns() && lb.sineRuns() &&
           sameBits(la.phase, lb.phase) && sameBits(la.phaseIncrement, lb.phaseIncrement) &&
           sameBits(la.amplitude, lb.amplitude) && sameBits(la.amplitudeMod, lb.amplitudeMod) &&
           a.writeIndex == b.writeIndex && a.baseDelay == b.baseDelay &&
           sameBits(a.delayOffset, b.delayOffset) && sameBits(a.frameScale, b.frameScale) &&
           sameBits(a.depthSmoothed, b.depthSmoothed) && sameBits(a.depthTarget, b.depthTarget) &&
           sameBits(a.depthGlide, b.depthGlide) && sameBits(a.mix.stage, b.mix.stage) &&
           sameBits(a.mix.value, b.mix.value) && sameBits(a.mixTarget, b.mixTarget) &&
           sameBits(a.mixFactor, b.mixFactor) && sameBits(a.depthModulation, b.depthModulation) &&
           sameBits(a.mixModulation, b.mixModulation);
}

// The rate modulation's step of process(): 48 semitones per unit.
void CFourTapChorus::followRate()
{
    // For example, a modulation of 0.25 gives 12 semitones and a factor of 2; the power runs only
    // when the modulation moved, and 0 gives exactly 1.
    double semitones = 48.0 * rateModulation;
    if (rateModulation != cachedRateModulation)
    {
        cachedRateModulation = rateModulation;
        cachedRateFactor = (semitones == 0.0) ? 1.0 : std::pow(2.0, semitones / 12.0);
    }
    lfo.baseFrequency = rate * cachedRateFactor;
    lfo.COscillator::update();
}
