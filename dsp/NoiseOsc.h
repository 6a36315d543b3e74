#pragma once
// Noise source blending pink, white and differentiated white noise by one colour value:
// 0 pink (at half level), 0.5 white, 1 differentiated white, cross-faded linearly.
// The pink filter is Kellet's refined filter: six parallel one-pole sections, a
// one-sample-delayed term and a direct term (about -3 dB per octave).

#include "dsp/ExpGain.h"

class CPinkNoiseFilter
{
public:
    // ---- audio thread: no allocation, no lock, no I/O ----
    double process(double x);

    double b0 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0, b4 = 0.0, b5 = 0.0, b6 = 0.0;
};

class CNoiseOsc
{
public:
    void setSampleRate(double fs) { sampleRate = fs; } // the noise does not depend on it
    void setColor(double c) { color = c; }
    void setLevelDb(double dB);
    // The level in dB and its range: modulation moves it no further (zarn::CExpGain::holdWithin).
    void holdModulatedLevel(double levelDb, double lowestDb, double highestDb)
    {
        boost.holdWithin(levelDb, lowestDb, highestDb);
    }

    // ---- audio thread: no allocation, no lock, no I/O ----
    // Three draws per sample from the process-wide generator: white, pink input, difference.
    double render();

    double sampleRate = 0.0;
    CPinkNoiseFilter pinkFilter;
    double level = 1.0;
    double colorMod = 0.0;
    double color = 0.0;
    bool boostOn = false;
    double boostGain = 1.0;
    double boostAmount = 0.0;
    double previousDraw = 0.0;

private:
    zarn::CExpGain boost{24.0};
};
