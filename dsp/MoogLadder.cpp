#include "dsp/MoogLadder.h"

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
    G = g / (1.0 + g);
    double onePlusG = 1.0 + g;
    beta1 = G * G * G / onePlusG;
    beta2 = G * G / onePlusG;
    beta3 = G / onePlusG;
    beta4 = 1.0 / onePlusG;
    alpha0 = 1.0 / (1.0 + K * G * G * G * G);
}
