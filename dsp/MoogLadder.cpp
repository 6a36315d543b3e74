/*
 * Holds the ladder's out-of-line members: the output level, the bend of a loud feedback term, a
 * state reset and the group-lead steps. A follower first passes modulatesAs against its lead;
 * followModulation then copies the lead's cutoff, coefficient and mix results instead of
 * recomputing them. A lead whose lanes took the cutoff step hands it to takeLeadStep, which stores
 * it in the shared step memo with replay and then takes the lanes' coefficients.
 */
#include "dsp/MoogLadder.h"

#include "dsp/SoftCeiling.h"

#include <cmath>

CMoogLadder::CMoogLadder()
{
    filterType = 0;
    sampleRate = 44100.0;
}

void CMoogLadder::setGainDb(double dB)
{
    // 0 dB gives 1 and -6 dB about 0.501; processSample multiplies every output by it after the
    // mix.
    outputGain = std::pow(10.0, dB / 20.0);
}

double CMoogLadder::soften(double feedback)
{
    return zarn::softCeiling(feedback, kSoftFrom, kSoftCeiling);
}

void CMoogLadder::reset()
{
    // Only the four stages are reset; coefficients, mix and the count stay, so the next update can
    // still skip a rebuild.
    stage1.reset();
    stage2.reset();
    stage3.reset();
    stage4.reset();
}

// ---- audio thread: no allocation, no lock, no I/O ----
bool CMoogLadder::modulatesAs(const CMoogLadder& lead) const
{
    // A null shared pointer never matches, even against another ladder that has none.
    return sharedCoefficients != nullptr && sharedCoefficients == lead.sharedCoefficients &&
           sharedModFactor == lead.sharedModFactor && sharedPrewarp == lead.sharedPrewarp &&
           filterType == lead.filterType && coefficientsType == lead.coefficientsType &&
           sameBits(cutoffOffsetSemitones, lead.cutoffOffsetSemitones) &&
           sameBits(cutoffInput, lead.cutoffInput) && sameBits(cutoffMod, lead.cutoffMod) &&
           sameBits(cutoffModSemitones, lead.cutoffModSemitones) &&
           sameBits(resonanceMod, lead.resonanceMod) && sameBits(resonanceControl, lead.resonanceControl) &&
           sameBits(resonanceK, lead.resonanceK) && sameBits(sampleRate, lead.sampleRate) &&
           sameBits(cutoff, lead.cutoff) && sameBits(coefficientsGain, lead.coefficientsGain) &&
           sameBits(coefficientsK, lead.coefficientsK) && sameBits(stage1.alpha, lead.stage1.alpha) &&
           sameBits(stage2.alpha, lead.stage2.alpha) && sameBits(stage3.alpha, lead.stage3.alpha) &&
           sameBits(stage4.alpha, lead.stage4.alpha) && sameBits(stage1.beta, lead.stage1.beta) &&
           sameBits(stage2.beta, lead.stage2.beta) && sameBits(stage3.beta, lead.stage3.beta) &&
           sameBits(stage4.beta, lead.stage4.beta) && sameBits(alpha0, lead.alpha0) &&
           sameBits(mixA, lead.mixA) && sameBits(mixB, lead.mixB) && sameBits(mixC, lead.mixC) &&
           sameBits(mixD, lead.mixD) && sameBits(mixE, lead.mixE);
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
    // The difference is unsigned, so it holds across wrap: if lead moved from 7 to 9 since
    // leadTaken, this count goes from 3 to 5 and owners see it moved.
    coefficientsTaken += lead.coefficientsTaken - leadTaken;
}

void CMoogLadder::takeLeadStep(double stepCutoff, double g, double G, double beta1, double beta2,
                               double beta3, double beta4, double newAlpha0)
{
    cutoff = stepCutoff;
    // Stored before the skip test, so the step is kept for the next group's lead even when the
    // coefficients stand.
    if (sharedCoefficients != nullptr && sharedCoefficients->steps != nullptr)
        sharedCoefficients->steps->add(stepKey(), {cutoff, g}, true);
    if (g == coefficientsGain && resonanceK == coefficientsK && filterType == coefficientsType)
        return;
    // The lanes' values go straight in; the shared CLadderCoefficients keeps its g and K.
    takeCoefficients(g, G, beta1, beta2, beta3, beta4, newAlpha0);
}

void zarn::CLadderCoefficients::compute(double gIn, double KIn)
{
    // g and K are the keys rebuildCoefficients compares to skip the next compute.
    g = gIn;
    K = KIn;
    computeSteps(g, K, G, beta1, beta2, beta3, beta4, alpha0);
}
