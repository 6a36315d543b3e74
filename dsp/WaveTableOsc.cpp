#include "dsp/WaveTableOsc.h"

#include <cmath>
#include <cstring>

namespace {

// Nominal band fundamentals by repeated multiplication, as the bank builds its bands
// (not a power computed anew: the 16th threshold lies just below 440 Hz).
struct BandThresholds
{
    double value[CWaveTableOsc::kSearchedBands];
    BandThresholds()
    {
        double t = 27.5;
        for (double& v : value)
        {
            v = t;
            t = t * 1.189207115;
        }
    }
};

const BandThresholds kThresholds;

} // namespace

CWaveTableOsc::CWaveTableOsc() = default;

void CWaveTableOsc::storeSet(const double* const* bandSet, int row)
{
    for (int b = 0; b < kBands; ++b)
        bandTables[row][b] = bandSet[b];
    chosenTableNumber = -1;
}

void CWaveTableOsc::installFirstWaveTable(const double* const* bandSet)
{
    storeSet(bandSet, 1);
    rowSet[1] = 1;
}

void CWaveTableOsc::installSecondWaveTable(const double* const* bandSet)
{
    storeSet(bandSet, 2);
    rowSet[2] = 2;
}

void CWaveTableOsc::installWaveTable(const double* const* bandSet, int n)
{
    if (n < 1 || n > 35)
        return;
    storeSet(bandSet, n + 2);
    // later rows repeat the set until a later install overwrites them
    for (int row = n + 2; row <= kRows; ++row)
        rowSet[row] = static_cast<uint8_t>(n + 2);
}

void CWaveTableOsc::installSineTable(const double* table)
{
    std::memcpy(sineTable, table, sizeof(sineTable));
}

void CWaveTableOsc::setLevelDb(double dB) { level = std::pow(10.0, dB / 20.0); }

void CWaveTableOsc::start()
{
    if (mode == 0 || mode == 1)
        running = true;
}

void CWaveTableOsc::reset()
{
    COscillator::reset();
    readPosition = 0.0;
    dcBlocker.reset();
}

void CWaveTableOsc::update()
{
    COscillator::update();
    tableIncrement = phaseIncrement * kTableSize;
    if (frequency == chosenFrequency && tableNumber == chosenTableNumber)
        return;
    chosenFrequency = frequency;
    chosenTableNumber = tableNumber;
    chooseTable();
}

void CWaveTableOsc::chooseTable()
{
    if (tableNumber == 0)
    {
        currentTable = sineTable;
        return;
    }
    int band = -1;
    for (int b = 0; b < kSearchedBands; ++b)
    {
        if (kThresholds.value[b] >= frequency)
        {
            band = b;
            break;
        }
    }
    if (band < 0)
        currentTable = sineTable; // above every band: only the fundamental fits
    else if (tableNumber >= 1 && tableNumber <= kRows && bandTable(tableNumber, band) != nullptr)
        currentTable = bandTable(tableNumber, band);
}

double CWaveTableOsc::wrapPosition(double x)
{
    // one step covers every finite increment the clamped frequency allows; fmod the rest
    if (x < 0.0)
    {
        x += kTableSize;
        if (x < 0.0)
            x = std::fmod(x, double(kTableSize)) + kTableSize;
    }
    if (x >= kTableSize)
    {
        x -= kTableSize;
        if (x >= kTableSize)
            x = std::fmod(x, double(kTableSize));
    }
    if (!(x >= 0.0 && x < kTableSize))
        x = 0.0; // NaN or infinity
    return x;
}

double CWaveTableOsc::readTable(double x) const
{
    int k = static_cast<int>(x);
    int next = k + 1;
    if (next > kTableSize - 1)
        next = 0;
    float frac = static_cast<float>(x - k);
    float value = static_cast<float>(currentTable[next]) * frac
                  + (1.0f - frac) * static_cast<float>(currentTable[k]);
    return value;
}

// ---- audio thread: no allocation, no lock, no I/O ----
double CWaveTableOsc::render(double* quadrature)
{
    if (!running)
    {
        if (quadrature)
            *quadrature = 0.0;
        return 0.0;
    }
    boostGain = boost.gainFor(boostOn, boostAmount);

    double p = readPosition;
    double s1 = readTable(wrapPosition(p + phaseOffset));
    double s2 = 0.0;
    if (readMode != 0)
        s2 = readTable(wrapPosition((secondReadOffsetMod * 0.5 + secondReadOffset) * kTableSize + p));

    readPosition = wrapPosition(p + tableIncrement);

    double s;
    switch (readMode)
    {
    case 0: s = s1; break;
    case 1: s = dcBlocker.process(s1 - s2); break;
    case 2: s = dcBlocker.process(s2 * s1); break;
    default: s = 0.0; break;
    }

    double out = ((s * amplitudeMod) * level) * boostGain;
    if (quadrature)
        *quadrature = out;
    return out;
}
