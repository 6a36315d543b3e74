#include "dsp/Filter.h"

void Cfilter::refreshModFactor()
{
    cachedModSemitones = cutoffModSemitones;
    cachedModFactor = sharedModFactor ? sharedModFactor->factor(cutoffModSemitones)
                                      : CSemitoneMemo::compute(cutoffModSemitones);
}

void Cfilter::refreshPrewarpedGain()
{
    cachedCutoff = cutoff;
    cachedRate = sampleRate;
    cachedGain =
        sharedPrewarp ? sharedPrewarp->gain(cutoff, sampleRate) : CPrewarpMemo::compute(cutoff, sampleRate);
}
