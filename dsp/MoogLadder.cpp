#include "dsp/MoogLadder.h"

#include <cmath>

namespace {

struct Mix
{
    double a, b, c, d, e;
};

// Weights of the input u and the four stage outputs per response.
constexpr Mix kMixes[6] = {
    {0, 0, 0, 0, 1},   // LP24
    {0, 0, 1, 0, 0},   // LP12
    {0, 0, 4, -8, 4},  // BP24
    {0, 2, -2, 0, 0},  // BP12
    {1, -4, 6, -4, 1}, // HP24
    {1, -2, 1, 0, 0},  // HP12
};

} // namespace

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

void CMoogLadder::rebuildCoefficients(double g, double K)
{
    coefficientsGain = g;
    coefficientsK = K;
    coefficientsType = filterType;

    zarn::CLadderCoefficients own;
    zarn::CLadderCoefficients& c = sharedCoefficients ? *sharedCoefficients : own;
    if (!(g == c.g && K == c.K))
        c.compute(g, K);

    stage1.alpha = c.G;
    stage2.alpha = c.G;
    stage3.alpha = c.G;
    stage4.alpha = c.G;
    stage1.beta = c.beta1;
    stage2.beta = c.beta2;
    stage3.beta = c.beta3;
    stage4.beta = c.beta4;
    alpha0 = c.alpha0;

    const Mix& mix = kMixes[(filterType >= 0 && filterType <= 5) ? filterType : 0];
    mixA = mix.a;
    mixB = mix.b;
    mixC = mix.c;
    mixD = mix.d;
    mixE = mix.e;
}
