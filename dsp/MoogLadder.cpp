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
void zarn::CLadderCoefficients::compute(double gIn, double KIn)
{
    g = gIn;
    K = KIn;
    computeSteps(g, K, G, beta1, beta2, beta3, beta4, alpha0);
}
