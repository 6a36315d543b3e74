#pragma once
// Gain from a modulation input that moves an output level exponentially:
//   gain = 10^(dbPerUnit * amount / 20), exactly 1 while the input is off.
// The power runs only when the amount moved since the previous sample, so a steady
// route costs one compare per sample; results are bit-identical to computing it anew.

#include <cmath>

namespace zarn {

class CExpGain
{
public:
    explicit CExpGain(double dbPerUnitIn) : dbPerUnit(dbPerUnitIn) {}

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
            lastGain = std::pow(10.0, dbPerUnit * a / 20.0);
        }
        return lastGain;
    }

private:
    static constexpr double kLimit = 1.0;
    double dbPerUnit;
    double lastAmount = 0.0;
    double lastGain = 1.0;
};

} // namespace zarn
