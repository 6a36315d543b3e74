/*
 * Renders one noise sample from three draws: one through the pink filter, one differenced against
 * the previous draw, one left white. The three are mixed by the clamped colour and scaled by level
 * and boost.
 */
#include "dsp/NoiseOsc.h"

#include "platform/Random.h"

#include <cmath>

// ---- audio thread: no allocation, no lock, no I/O ----
double CPinkNoiseFilter::process(double x)
{
    b0 = 0.99886 * b0 + 0.0555179 * x;
    b1 = 0.99332 * b1 + 0.0750759 * x;
    b2 = 0.969 * b2 + 0.153852 * x;
    b3 = 0.8665 * b3 + 0.3104856 * x;
    b4 = 0.55 * b4 + 0.5329522 * x;
    b5 = -0.7616 * b5 - 0.016898 * x;
    // b6 is added before its update, so it is the previous input's term.
    double result = b0 + b1 + b2 + b3 + b4 + b5 + b6 + 0.5362 * x;
    b6 = 0.115926 * x;
    return result;
}

void CNoiseOsc::setLevelDb(double dB)
{
    level = std::pow(10.0, dB / 20.0);
}

namespace {

double bipolarDraw()
{
    // A draw of 0 maps to -1 and 32767 to +1.
    return zarn::randomInt() / 32767.0 * 2.0 - 1.0;
}

} // namespace

double CNoiseOsc::render()
{
    boostGain = boost.gainFor(boostOn, boostAmount);
    double w = bipolarDraw();
    double v = bipolarDraw();
    double d = bipolarDraw();
    double p = pinkFilter.process(v);
    double c = color + colorMod;
    // Halved so two draws within ±1 give at most ±1.
    double diff = 0.5 * (d - previousDraw);
    previousDraw = d;
    if (c > 1.0)
        c = 1.0;
    else if (!(c >= 0.0))
        c = 0.0; // also a NaN colour
    double out;
    // c = 0.25 gives 0.25 p + 0.5 w; c = 0.75 gives 0.75 diff + 0.5 w.
    if (c < 0.5)
        out = (1.0 - 2.0 * c) * 0.5 * p + 2.0 * c * w;
    else
        out = (2.0 * c - 1.0) * diff * 1.5 + (2.0 - 2.0 * c) * w;
    return out * level * boostGain;
}
