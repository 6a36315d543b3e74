// Band-limited table build.
//
// Coefficient waveforms: table[l] = sum_{m=1..N} B[m] sin(2 pi l m / 512) + A[m] cos(2 pi l m / 512).
// Since (l m) mod 512 indexes one period, sin and cos come from 512-entry tables; the cosine
// and sine sums are kept apart for l = 0..256 and mirrored into the other half. Because
// band b's series is the prefix m = 1..N_b of band 0's, one pass over m = 1..N_0 serves
// every band: a band's tables are written when m reaches its N. Each partial sum adds its
// terms from m = 1 upward; the result agrees with direct evaluation to rounding.
#include "wavetables/TableSet.h"

#include <cmath>
#include <cstring>

namespace zarn::wavetables {
namespace {

constexpr int kSize = CWaveTableBank::kTableSize;
constexpr int kMask = kSize - 1;
constexpr int kHalf = kSize / 2;
constexpr int kHalfSpan = TableSet::kHalfSpan; // l = 0..256, padded to an even count so the loops vectorize
constexpr int kWaveforms = CWaveTableBank::kNumWaveforms;
constexpr int kBands = CWaveTableBank::kNumBands;
constexpr int kPairs = CWaveTableBank::kNumPairs;
constexpr int kFirstPairWaveform = 2;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

struct PhaseTables
{
    double sine[kSize];
    double cosine[kSize];
};

void fillPhaseTables(PhaseTables& phase)
{
    for (int j = 0; j < kSize; ++j)
    {
        const double theta = kTwoPi * j / kSize;
        phase.sine[j] = std::sin(theta);
        phase.cosine[j] = std::cos(theta);
    }
}

// Sine series are odd about l = 0: only l = 0..256 is summed, the rest mirrored.
struct SineSeries
{
    double sums[kHalfSpan] = {};
    double gathered[kHalfSpan];

    void add(double amplitude, int harmonic, const PhaseTables& phase)
    {
        for (int l = 0; l < kHalfSpan; ++l)
            gathered[l] = phase.sine[(l * harmonic) & kMask];
        for (int l = 0; l < kHalfSpan; ++l)
            sums[l] += amplitude * gathered[l];
    }
    void writeTo(double* table) const
    {
        for (int l = 0; l <= kHalf; ++l)
            table[l] = sums[l];
        for (int l = 1; l < kHalf; ++l)
            table[kSize - l] = -sums[l];
    }
};

// Lanczos-smoothed sawtooth: sum_{m=1..N} (-1)^(m+1) sigma_m sin(m theta) / m.
void buildSawtooth(double* table, int harmonics, const PhaseTables& phase)
{
    SineSeries series;
    for (int m = 1; m <= harmonics; ++m)
    {
        const double sign = powf(-1.0f, static_cast<float>(m + 1));
        double sigma = 1.0; // sigma_1 keeps a lone fundamental alive
        if (m > 1)
        {
            const double x = m * kPi / harmonics;
            sigma = std::sin(x) / x;
        }
        series.add(sign * sigma / m, m, phase);
    }
    series.writeTo(table);
}

// Odd harmonics 3, 5, ... 2n + 1 with amplitudes (-1)^m / (2m + 1)^2, formed in single precision.
void buildOddWave(double* table, int halfCount, const PhaseTables& phase)
{
    SineSeries series;
    for (int m = 1; m <= halfCount; ++m)
    {
        const float squared = powf(static_cast<float>(2 * m + 1), 2.0f);
        const double amplitude = (1.0f / squared) * powf(-1.0f, static_cast<float>(m));
        series.add(amplitude, 2 * m + 1, phase);
    }
    series.writeTo(table);
}

// Writes sum = even + odd into the first half of a band's table and even - odd into the
// mirrored second half: sin(2 pi (512 - l) m / 512) = -sin(2 pi l m / 512), cos unchanged.
void combineHalves(const TableSet::HalfSums& sums, double* table)
{
    for (int l = 0; l <= kHalf; ++l)
        table[l] = sums.cosine[l] + sums.sine[l];
    for (int l = 1; l < kHalf; ++l)
        table[kSize - l] = sums.cosine[l] - sums.sine[l];
}

void buildCoefficientWaves(TableSet& set, const int (&harmonics)[kBands], const PhaseTables& phase)
{
    for (int k = 0; k < kPairs; ++k)
        set.halfSums[k] = TableSet::HalfSums{};
    for (int b = 0; b < kBands; ++b)
    {
        if (harmonics[b] < 1)
        {
            for (int k = 0; k < kPairs; ++k)
                std::memset(set.samples[k + kFirstPairWaveform][b], 0, sizeof(double) * kSize);
        }
    }

    double sine[kHalfSpan];
    double cosine[kHalfSpan];
    for (int m = 1; m <= harmonics[0]; ++m)
    {
        for (int l = 0; l < kHalfSpan; ++l)
        {
            sine[l] = phase.sine[(l * m) & kMask];
            cosine[l] = phase.cosine[(l * m) & kMask];
        }
        for (int k = 0; k < kPairs; ++k)
        {
            const double a = set.coefficients[2 * k][m];
            const double b = set.coefficients[2 * k + 1][m];
            TableSet::HalfSums& sums = set.halfSums[k];
            // Skipping a zero term adds exactly what the term would: nothing.
            if (a != 0.0)
            {
                for (int l = 0; l < kHalfSpan; ++l)
                    sums.cosine[l] += a * cosine[l];
            }
            if (b != 0.0)
            {
                for (int l = 0; l < kHalfSpan; ++l)
                    sums.sine[l] += b * sine[l];
            }
        }
        for (int band = 0; band < kBands; ++band)
        {
            if (harmonics[band] != m)
                continue;
            for (int k = 0; k < kPairs; ++k)
                combineHalves(set.halfSums[k], set.samples[k + kFirstPairWaveform][band]);
        }
    }
}

// Divides by the largest sample (not magnitude) when it is positive; an empty table stays 0.
void normalise(double* table)
{
    double peak = table[0];
    for (int l = 1; l < kSize; ++l)
    {
        if (table[l] > peak)
            peak = table[l];
    }
    if (!(peak > 0.0))
        return;
    for (int l = 0; l < kSize; ++l)
        table[l] /= peak;
}

} // namespace

void buildTables(TableSet& set)
{
    PhaseTables phase;
    fillPhaseTables(phase);

    int harmonics[kBands];
    for (int b = 0; b < kBands; ++b)
        harmonics[b] = CWaveTableBank::harmonicCount(set.rate, b);

    for (int b = 0; b < kBands; ++b)
    {
        buildSawtooth(set.samples[0][b], harmonics[b], phase);
        const int halfCount = static_cast<int>(static_cast<float>(harmonics[b]) * 0.5f);
        buildOddWave(set.samples[1][b], halfCount, phase);
    }
    buildCoefficientWaves(set, harmonics, phase);

    for (int w = 0; w < kWaveforms; ++w)
    {
        for (int b = 0; b < kBands; ++b)
            normalise(set.samples[w][b]);
    }
}

} // namespace zarn::wavetables
