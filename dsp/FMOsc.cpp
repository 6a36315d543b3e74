/*
 * Passes start, stop, rate, reset and the sine table on to both operators; a new table also drops
 * the modulator sample read ahead.
 */
#include "dsp/FMOsc.h"

#include <cmath>

CFMOsc::CFMOsc()
{
    boostOn = false;
    boostAmount = 0.0;
}

void CFMOsc::start()
{
    // Only modes 0 and 1 restart from reset phases; the unsigned cast puts negative modes above 1.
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

void CFMOsc::installSineTable(const double* table)
{
    modulator.installSineTable(table);
    carrier.installSineTable(table);
    nextModulator.table = nullptr; // the early read may hold a sample of the old contents
}

void CFMOsc::setVolumeDb(double dB)
{
    volume = std::pow(10.0, dB / 20.0);
}
