#include "dsp/FMOsc.h"

#include <cmath>
#include <initializer_list>

CFMOsc::CFMOsc()
{
    boostOn = false;
    boostAmount = 0.0;
}

void CFMOsc::start()
{
    if (static_cast<uint32_t>(mode) <= 1)
        reset();
    running = true;
    carrier.start();
    modulator.start();
}

void CFMOsc::stop()
{
    running = false;
    carrier.stop();
    modulator.stop();
}

void CFMOsc::setSampleRate(double fs)
{
    sampleRate = fs;
    carrier.setSampleRate(fs);
    modulator.setSampleRate(fs);
}

void CFMOsc::reset()
{
    COscillator::reset();
    carrier.reset();
    modulator.reset();
}

void CFMOsc::update()
{
    for (CWaveTableOsc* op : {&carrier, &modulator})
    {
        op->octave = octave;
        op->semitones = semitones;
        op->cents = cents;
        op->pitchMod = pitchMod;
    }
    modulator.baseFrequency = ratioNumerator * carrier.baseFrequency / ratioDenominator;
    carrier.update();
    modulator.update();
}

void CFMOsc::installSineTable(const double* table)
{
    modulator.installSineTable(table);
    carrier.installSineTable(table);
}

void CFMOsc::setVolumeDb(double dB) { volume = std::pow(10.0, dB / 20.0); }

// ---- audio thread: no allocation, no lock, no I/O ----
void CFMOsc::modulateCarrier()
{
    smoothedIndex = (smoothedIndex - indexTarget) * 0.99 + indexTarget;
    double depth = 2.0 * indexModulation + smoothedIndex;
    double m = modulator.render(nullptr);
    carrier.setPhaseOffset(m, depth);
}

double CFMOsc::render(double* /*quadrature*/)
{
    boostGain = boost.gainFor(boostOn, boostAmount);
    modulateCarrier();
    double c = carrier.render(nullptr);
    return c * volume * boostGain;
}
