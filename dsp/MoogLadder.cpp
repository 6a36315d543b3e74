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

void CMoogLadder::setGainDb(double dB) { outputGain = std::pow(10.0, dB / 20.0); }

void CMoogLadder::reset()
{
    stage1.reset();
    stage2.reset();
    stage3.reset();
    stage4.reset();
}

// ---- audio thread: no allocation, no lock, no I/O ----
void CMoogLadder::update()
{
    cutoffModSemitones = 96.0 * cutoffMod + cutoffOffsetSemitones;
    Cfilter::cutoffControl = cutoffInput;
    double K = 4.0 * resonanceMod + resonanceControl;
    if (K > 4.0)
        K = 4.0;
    if (!(K >= 0.0))
        K = 0.0; // also a NaN resonance
    resonanceK = K;

    Cfilter::update();
    double g = prewarpedGain();
    if (g == coefficientsGain && K == coefficientsK && filterType == coefficientsType)
        return;
    coefficientsGain = g;
    coefficientsK = K;
    coefficientsType = filterType;

    double G = g / (1.0 + g);
    double onePlusG = 1.0 + g;

    stage1.alpha = G;
    stage2.alpha = G;
    stage3.alpha = G;
    stage4.alpha = G;
    stage1.beta = G * G * G / onePlusG;
    stage2.beta = G * G / onePlusG;
    stage3.beta = G / onePlusG;
    stage4.beta = 1.0 / onePlusG;

    alpha0 = 1.0 / (1.0 + K * G * G * G * G);

    const Mix& mix = kMixes[(filterType >= 0 && filterType <= 5) ? filterType : 0];
    mixA = mix.a;
    mixB = mix.b;
    mixC = mix.c;
    mixD = mix.d;
    mixE = mix.e;
}

double CMoogLadder::process(double x)
{
    boostGain = boost.gainFor(boostOn, boostAmount);
    double sigma = stage1.feedbackSample() + stage2.feedbackSample() + stage3.feedbackSample()
                   + stage4.feedbackSample();
    double u = (x - resonanceK * sigma) * alpha0;
    double y1 = stage1.process(u);
    double y2 = stage2.process(y1);
    double y3 = stage3.process(y2);
    double y4 = stage4.process(y3);
    return (mixA * u + mixB * y1 + mixC * y2 + mixD * y3 + mixE * y4) * outputGain * boostGain;
}
