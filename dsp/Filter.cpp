#include "dsp/Filter.h"

#include <cmath>

void Cfilter::update()
{
    if (cutoffModSemitones != cachedModSemitones)
    {
        cachedModSemitones = cutoffModSemitones;
        cachedModFactor = (cutoffModSemitones == 0.0) ? 1.0 : std::pow(2.0, cutoffModSemitones / 12.0);
    }
    cutoff = cutoffControl * cachedModFactor;
    if (cutoff > kMaxCutoff)
        cutoff = kMaxCutoff;
    else if (!(cutoff >= kMinCutoff))
        cutoff = kMinCutoff; // also a NaN cutoff
    // below 40 kHz the 18 kHz bound reaches Nyquist, where tan() has its pole
    double rateLimit = kMaxCutoffOfRate * sampleRate;
    if (cutoff > rateLimit)
        cutoff = rateLimit;
}

double Cfilter::prewarpedGain()
{
    if (cutoff != cachedCutoff || sampleRate != cachedRate)
    {
        cachedCutoff = cutoff;
        cachedRate = sampleRate;
        double T = 1.0 / sampleRate;
        double wd = 6.283185307179586 * cutoff;
        double wa = (2.0 / T) * std::tan(wd * T / 2.0);
        cachedGain = wa * T / 2.0;
    }
    return cachedGain;
}
