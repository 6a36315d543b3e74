#include "dsp/WaveTableOsc.h"

#include <cmath>
#include <cstring>

CWaveTableOsc::CWaveTableOsc() = default;

CWaveTableOsc::BandRows& CWaveTableOsc::ownRows()
{
    if (bandRows == nullptr)
        bandRows = std::make_shared<BandRows>();
    else if (bandRows.use_count() > 1)
        bandRows = std::make_shared<BandRows>(*bandRows);
    return *bandRows;
}

void CWaveTableOsc::storeSet(const double* const* bandSet, int row)
{
    BandRows& rows = ownRows();
    for (int b = 0; b < kBands; ++b)
        rows.tables[row][b] = bandSet[b];
    chosenTableNumber = -1;
}

void CWaveTableOsc::installFirstWaveTable(const double* const* bandSet)
{
    storeSet(bandSet, 1);
    bandRows->rowSet[1] = 1;
}

void CWaveTableOsc::installSecondWaveTable(const double* const* bandSet)
{
    storeSet(bandSet, 2);
    bandRows->rowSet[2] = 2;
}

void CWaveTableOsc::installWaveTable(const double* const* bandSet, int n)
{
    if (n < 1 || n > 35)
        return;
    storeSet(bandSet, n + 2);
    // later rows repeat the set until a later install overwrites them
    for (int row = n + 2; row <= kRows; ++row)
        bandRows->rowSet[row] = static_cast<uint8_t>(n + 2);
}

void CWaveTableOsc::installSineTable(const double* table)
{
    if (currentTable == sineTable)
        currentTable = table;
    sineTable = table;
}

void CWaveTableOsc::shareTablesOf(const CWaveTableOsc& other)
{
    bandRows = other.bandRows;
    installSineTable(other.sineTable);
    chosenTableNumber = -1;
}

void CWaveTableOsc::setLevelDb(double dB)
{
    level = std::pow(10.0, dB / 20.0);
}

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

void CWaveTableOsc::chooseTable()
{
    if (tableNumber == 0)
    {
        currentTable = sineTable;
        return;
    }
    // The first band whose fundamental is at or above the frequency; the thresholds rise,
    // so walking from the last choice finds it in a step or two while the pitch glides.
    const double* thresholds = zarn::kBandThresholds.value;
    int band = -1;
    if (frequency == frequency)
    {
        int b = (chosenBand < 0) ? kSearchedBands - 1 : chosenBand;
        if (thresholds[b] >= frequency)
        {
            while (b > 0 && thresholds[b - 1] >= frequency)
                --b;
            band = b;
        }
        else
        {
            while (b < kSearchedBands && thresholds[b] < frequency)
                ++b;
            band = (b < kSearchedBands) ? b : -1;
        }
    }
    chosenBand = band;
    if (band < 0)
        currentTable = sineTable; // above every band: only the fundamental fits
    else if (tableNumber >= 1 && tableNumber <= kRows && bandTable(tableNumber, band) != nullptr)
        currentTable = bandTable(tableNumber, band);
}

double CWaveTableOsc::wrapOutside(double x)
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

static_assert(zarn::CBandThresholds::kCount == CWaveTableOsc::kSearchedBands,
              "one threshold per searched band");
