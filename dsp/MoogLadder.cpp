#include "dsp/MoogLadder.h"

#include "dsp/SoftCeiling.h"

#include <cmath>
#include <iterator>

CMoogLadder::CMoogLadder()
{
    filterType = 0;
    sampleRate = 44100.0;
}

void CMoogLadder::setGainDb(double dB)
{
    outputGain = std::pow(10.0, dB / 20.0);
}

double CMoogLadder::soften(double feedback)
{
    return zarn::softCeiling(feedback, kSoftFrom, kSoftCeiling);
}

void CMoogLadder::reset()
{
    stage1.reset();
    stage2.reset();
    stage3.reset();
    stage4.reset();
}

// ---- audio thread: no allocation, no lock, no I/O ----
bool CMoogLadder::modulatesAs(const CMoogLadder& lead) const
{
    const double mine[] = {cutoffOffsetSemitones,
                           cutoffInput,
                           cutoffMod,
                           cutoffModSemitones,
                           resonanceMod,
                           resonanceControl,
                           resonanceK,
                           sampleRate,
                           cutoff,
                           coefficientsGain,
                           coefficientsK,
                           stage1.alpha,
                           stage2.alpha,
                           stage3.alpha,
                           stage4.alpha,
                           stage1.beta,
                           stage2.beta,
                           stage3.beta,
                           stage4.beta,
                           alpha0,
                           mixA,
                           mixB,
                           mixC,
                           mixD,
                           mixE};
    const double theirs[] = {lead.cutoffOffsetSemitones,
                             lead.cutoffInput,
                             lead.cutoffMod,
                             lead.cutoffModSemitones,
                             lead.resonanceMod,
                             lead.resonanceControl,
                             lead.resonanceK,
                             lead.sampleRate,
                             lead.cutoff,
                             lead.coefficientsGain,
                             lead.coefficientsK,
                             lead.stage1.alpha,
                             lead.stage2.alpha,
                             lead.stage3.alpha,
                             lead.stage4.alpha,
                             lead.stage1.beta,
                             lead.stage2.beta,
                             lead.stage3.beta,
                             lead.stage4.beta,
                             lead.alpha0,
                             lead.mixA,
                             lead.mixB,
                             lead.mixC,
                             lead.mixD,
                             lead.mixE};
    bool same = sharedCoefficients != nullptr && sharedCoefficients == lead.sharedCoefficients &&
                sharedModFactor == lead.sharedModFactor && sharedPrewarp == lead.sharedPrewarp &&
                filterType == lead.filterType && coefficientsType == lead.coefficientsType;
    for (size_t i = 0; i < std::size(mine); ++i)
        same = same && sameBits(mine[i], theirs[i]);
    return same;
}

void CMoogLadder::followModulation(const CMoogLadder& lead, uint32_t leadTaken)
{
    cutoffOffsetSemitones = lead.cutoffOffsetSemitones;
    cutoffInput = lead.cutoffInput;
    cutoffModSemitones = lead.cutoffModSemitones;
    resonanceK = lead.resonanceK;
    cutoff = lead.cutoff;
    coefficientsGain = lead.coefficientsGain;
    coefficientsK = lead.coefficientsK;
    coefficientsType = lead.coefficientsType;
    stage1.alpha = lead.stage1.alpha;
    stage2.alpha = lead.stage2.alpha;
    stage3.alpha = lead.stage3.alpha;
    stage4.alpha = lead.stage4.alpha;
    stage1.beta = lead.stage1.beta;
    stage2.beta = lead.stage2.beta;
    stage3.beta = lead.stage3.beta;
    stage4.beta = lead.stage4.beta;
    alpha0 = lead.alpha0;
    mixA = lead.mixA;
    mixB = lead.mixB;
    mixC = lead.mixC;
    mixD = lead.mixD;
    mixE = lead.mixE;
    coefficientsTaken += lead.coefficientsTaken - leadTaken;
}

void zarn::CLadderCoefficients::compute(double gIn, double KIn)
{
    g = gIn;
    K = KIn;
    computeSteps(g, K, G, beta1, beta2, beta3, beta4, alpha0);
}
