#pragma once
// Small stand-in for the wavetable bank: every table of row r, band b holds the constant
// r * 100 + b, so the value an oscillator renders names the table it reads.

#include <cmath>
#include <vector>

struct TestBank
{
    static constexpr int kRows = 37;
    static constexpr int kBands = 36;
    static constexpr int kSize = 512;

    TestBank() : storage(std::size_t(kRows + 1) * kBands * kSize)
    {
        for (int r = 1; r <= kRows; ++r)
            for (int b = 0; b < kBands; ++b)
            {
                double* t = &storage[(std::size_t(r) * kBands + b) * kSize];
                for (int i = 0; i < kSize; ++i)
                    t[i] = r * 100 + b;
                sets[r][b] = t;
            }
        for (int i = 0; i < kSize; ++i)
            sine[i] = std::sin(2.0 * M_PI * i / kSize);
    }

    static double marker(int row, int band) { return row * 100 + band; }

    std::vector<double> storage;
    const double* sets[kRows + 1][kBands] = {};
    double sine[kSize];
};

template <class Osc>
void installAllRows(Osc& osc, const TestBank& bank)
{
    osc.installFirstWaveTable(bank.sets[1]);
    osc.installSecondWaveTable(bank.sets[2]);
    for (int n = 1; n <= 35; ++n)
        osc.installWaveTable(bank.sets[n + 2], n);
    osc.installSineTable(bank.sine);
}
