#include "dsp/Filter.h"

void Cfilter::refreshModFactor()
{
    cachedModSemitones = cutoffModSemitones;
    cachedModFactor = sharedModFactor ? sharedModFactor->factor(cutoffModSemitones)
                                      : zarn::CSemitoneMemo::compute(cutoffModSemitones);
}

void Cfilter::refreshPrewarpedGain()
{
    cachedCutoff = cutoff;
    cachedRate = sampleRate;
    cachedGain = sharedPrewarp ? sharedPrewarp->gain(cutoff, sampleRate)
                               : zarn::CPrewarpMemo::compute(cutoff, sampleRate);
}
