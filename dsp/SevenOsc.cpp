#include "dsp/SevenOsc.h"

#include <cmath>
#include <initializer_list>

namespace {

double detuneRatio(double x)
{
    return x * x * x / 36.0 + 1.0;
}

} // namespace

CSevenOsc::CSevenOsc()
{
    volume = 1.0;
    spreadModOn = false;
    spreadMod = 0.0;
    boostGain = 1.0;
    boostOn = false;
    boostAmount = 0.0;
    for (CWaveTableOsc* osc : {&inner1, &inner2, &inner3, &inner4})
        osc->ratioMode = true;
    // 0, 0.25, 0.45 and 0.7 of a cycle: the four start spread over the waveform
    inner2.readPosition = 128.0;
    inner3.readPosition = 230.4;
    inner4.readPosition = 358.4;
}

void CSevenOsc::start()
{
    inner1.start();
    inner2.start();
    inner3.start();
    inner4.start();
    running = true;
}

void CSevenOsc::stop()
{
    inner1.stop();
    inner2.stop();
    inner3.stop();
    inner4.stop();
    running = false;
}

void CSevenOsc::setInnerSampleRate(double fs)
{
    inner1.setSampleRate(fs);
    inner2.setSampleRate(fs);
    inner3.setSampleRate(fs);
    inner4.setSampleRate(fs);
}

void CSevenOsc::installFirstWaveTable(const double* const* bandSet)
{
    for (CWaveTableOsc* osc : {&inner1, &inner2, &inner3, &inner4})
        osc->installFirstWaveTable(bandSet);
}

void CSevenOsc::installSecondWaveTable(const double* const* bandSet)
{
    for (CWaveTableOsc* osc : {&inner1, &inner2, &inner3, &inner4})
        osc->installSecondWaveTable(bandSet);
}

void CSevenOsc::installWaveTable(const double* const* bandSet, int n)
{
    for (CWaveTableOsc* osc : {&inner1, &inner2, &inner3, &inner4})
        osc->installWaveTable(bandSet, n);
}

void CSevenOsc::installSineTable(const double* table)
{
    for (CWaveTableOsc* osc : {&inner1, &inner2, &inner3, &inner4})
        osc->installSineTable(table);
}

void CSevenOsc::detuneForSpread(double s)
{
    double r = detuneRatio(s);
    double f = baseFrequency;
    inner1.baseFrequency = f * std::pow(r, 1.76403);
    inner2.baseFrequency = f * r;
    inner3.baseFrequency = f;
    inner4.baseFrequency = f / std::pow(r, 2.32);
}

void CSevenOsc::setSpread(double s)
{
    spread = s;
    detuneForSpread(s);
}

void CSevenOsc::setFrequencyAndSpread(float f, double s)
{
    spread = s;
    double r = detuneRatio(s);
    double fd = f;
    // the glide calls this every sample with the same spread: keep the powers
    if (r != glideRatio)
    {
        glideRatio = r;
        glideUpper = std::pow(r, 2.16403);
        glideLower = std::pow(r, 1.32);
    }
    inner1.baseFrequency = fd * glideUpper;
    inner2.baseFrequency = fd * r;
    inner3.baseFrequency = fd;
    inner4.baseFrequency = fd / glideLower;
    baseFrequency = fd;
}

void CSevenOsc::setVolumeDb(double dB)
{
    volume = std::pow(10.0, dB / 20.0);
}

// ---- audio thread: no allocation, no lock, no I/O ----
void CSevenOsc::refreshSpreadFactors(double x)
{
    cachedSpread = x;
    cachedRatio = detuneRatio(x);
    cachedUpper = std::pow(cachedRatio, 1.76403);
    cachedLower = std::pow(cachedRatio, 2.32);
}
