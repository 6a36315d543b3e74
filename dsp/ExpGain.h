#pragma once
// Gain from a modulation input that moves an output level exponentially:
//   gain = 10^(dbPerUnit * amount / 20), exactly 1 while the input is off.
// The power runs only when the amount moved since the previous sample, so a steady
// route costs one compare per sample; results are bit-identical to computing it anew.
// An owner whose level has a stated range (holdWithin) never has it modulated beyond it.

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarn {

class CExpGain
{
public:
    explicit CExpGain(double dbPerUnitIn) : dbPerUnit(dbPerUnitIn) {}

    // ---- any thread that applies controls ----
    // The level this gain multiplies sits at levelDb and may be moved only within
    // lowestDb..highestDb: amounts that would carry it further stop at the edge. Amounts
    // inside give the same gain as without the hold.
    void holdWithin(double levelDb, double lowestDb, double highestDb)
    {
        highest = std::min(kLimit, (highestDb - levelDb) / dbPerUnit);
        lowest = std::max(-kLimit, (lowestDb - levelDb) / dbPerUnit);
        lastAmount = std::numeric_limits<double>::quiet_NaN(); // the next call computes afresh
    }

    // ---- audio thread: no allocation, no lock, no I/O ----
    double gainFor(bool on, double amount)
    {
        if (!on)
            return 1.0;
        if (amount != lastAmount)
        {
            lastAmount = amount;
            // The input is held to the range its control states, one unit each way: a
            // route fed by its own output (an oscillator into its own volume, a filter
            // into its own drive) then stays bounded, and a NaN input means no change.
            double a = amount;
            if (!(a >= -kLimit))
                a = (a != a) ? 0.0 : -kLimit;
            else if (a > kLimit)
                a = kLimit;
            if (a > highest)
                a = highest;
            if (a < lowest)
                a = lowest;
            lastGain = std::pow(10.0, dbPerUnit * a / 20.0);
        }
        return lastGain;
    }

private:
    static constexpr double kLimit = 1.0;
    double dbPerUnit;
    double highest = kLimit;
    double lowest = -kLimit;
    double lastAmount = 0.0;
    double lastGain = 1.0;
};

} // namespace zarn
