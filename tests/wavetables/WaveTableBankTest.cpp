// The table build: harmonic counts, empty tables, normalisation, agreement with the
// direct sums, rate limits and release.
#include "wavetables/WaveTableBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// MatchesDirectSums and the sine checks below use 512 as the period, and read entries 128 and 384
// as the quarter and three-quarter points, so these tests take the table size to be 512.
constexpr int kSize = CWaveTableBank::kTableSize;

// The caller must pass a non-null table of at least kSize entries; the build's tables are read
// through this with no bounds check.
double peakOf(const double* table)
{
    return *std::max_element(table, table + kSize);
}
double lowOf(const double* table)
{
    return *std::min_element(table, table + kSize);
}
// The comparison is exact, so a table counts as empty only if every entry is exactly 0.0, not
// merely tiny.
bool allZero(const double* table)
{
    return std::all_of(table, table + kSize, [](double v) { return v == 0.0; });
}

// The build written out as plain sums, one table at a time.
std::vector<double> directTable(const CWaveTableBank& bank, int waveform, int harmonics)
{
    std::vector<double> table(kSize, 0.0);
    // This is the float product truncated, so 7 harmonics give 3.5f and then 3, and 1 harmonic
    // gives 0. Waveform 1 then sums no terms and stays all zero, which is the "n = 0" case in
    // EmptyTables.
    const int half = static_cast<int>(static_cast<float>(harmonics) * 0.5f);
    for (int l = 0; l < kSize; ++l)
    {
        double sum = 0.0;
        if (waveform == 0)
        {
            for (int m = 1; m <= harmonics; ++m)
            {
                // This is +1 for odd m and -1 for even m. The float power is exact for these
                // values.
                const double sign = powf(-1.0f, static_cast<float>(m + 1));
                // The sigma factor is sin(x)/x with x = m*pi/N. It is forced to 1 for m = 1
                // because with N = 1 the formula gives sin(pi)/pi, about 0, and would silence the
                // only harmonic. The forcing keeps bands 33 and 34 a pure sine.
                const double sigma = m == 1 ? 1.0 : std::sin(m * kPi / harmonics) / (m * kPi / harmonics);
                sum += sign * sigma * std::sin(2.0 * kPi * l * m / kSize) / m;
            }
        }
        else if (waveform == 1)
        {
            for (int m = 1; m <= half; ++m)
            {
                // The amplitude is computed in float and then widened. Recomputing it in double
                // would differ by float rounding, which is far above the 1e-12 tolerance used
                // against the build.
                const double amplitude =
                    (1.0f / powf(static_cast<float>(2 * m + 1), 2.0f)) * powf(-1.0f, float(m));
                sum += amplitude * std::sin(2.0 * kPi * l * (2 * m + 1) / kSize);
            }
        }
        else
        {
            // Pair k reads row 2k as cosine and row 2k+1 as sine amplitudes, indexed by harmonic
            // from 1. For example, waveform 18 gives k = 16 and rows 32 and 33.
            const int k = waveform - 2;
            for (int m = 1; m <= harmonics; ++m)
            {
                const double theta = 2.0 * kPi * l * m / kSize;
                sum += bank.coefficients[2 * k + 1][m] * std::sin(theta) +
                       bank.coefficients[2 * k][m] * std::cos(theta);
            }
        }
        table[l] = sum;
    }
    // The divisor is the maximum, not the largest magnitude, so negative samples may fall below
    // -1. A table whose maximum is not positive is left as it is, which keeps an all-zero table
    // zero.
    const double peak = *std::max_element(table.begin(), table.end());
    if (peak > 0.0)
    {
        for (double& v : table)
            v /= peak;
    }
    return table;
}

// One bank is built at 44100 for the whole suite and is only read by its tests, so the build runs
// once rather than per test.
class BuiltBank : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        bank = new CWaveTableBank;
        bank->build(44100.0);
    }
    static void TearDownTestSuite()
    {
        delete bank;
        bank = nullptr;
    }
    static const double* table(int waveform, int band) { return bank->tables[waveform][band]; }

    static CWaveTableBank* bank;
};

CWaveTableBank* BuiltBank::bank = nullptr;

TEST(HarmonicCount, PerBandAt44100)
{
    // Band 35 has no harmonics, which is why every waveform is empty there in EmptyTables.
    const int expected[CWaveTableBank::kNumBands] = {
        800, 673, 565, 475, 399, 336, 282, 237, 199, 167, 140, 118, 99, 83, 69, 58, 49, 41,
        34,  28,  24,  20,  16,  13,  11,  9,   7,   6,   5,   4,   3,  2,  2,  1,  1,  0};
    for (int band = 0; band < CWaveTableBank::kNumBands; ++band)
        EXPECT_EQ(CWaveTableBank::harmonicCount(44100.0, band), expected[band]) << "band " << band;
}

// Band 0 never passes 800, even at 1e12. A rate of 110 leaves room for one harmonic and 109 for
// none. Zero, negative and NaN rates give 0 rather than a negative or undefined count.
TEST(HarmonicCount, CappedAtTheLastCoefficientAndZeroWithoutRoom)
{
    const struct
    {
        double rate;
        int band;
        int expected;
    } table[] = {
        {44109.0, 0, 800}, {44110.0, 0, 800}, {48000.0, 0, 800},
        {96000.0, 0, 800}, {1e12, 0, 800},    {96000.0, 16, 108},
        {8000.0, 0, 144},  {110.0, 0, 1},     {109.0, 0, 0},
        {0.0, 0, 0},       {-44100.0, 0, 0},  {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    for (const auto& row : table)
        EXPECT_EQ(CWaveTableBank::harmonicCount(row.rate, row.band), row.expected)
            << row.rate << " band " << row.band;
}

TEST_F(BuiltBank, StoresTheRateAndTheSineTable)
{
    EXPECT_EQ(bank->sampleRate, 44100.0);
    EXPECT_EQ(bank->sineTable[0], 0.0);
    EXPECT_EQ(bank->sineTable[128], 1.0);
    EXPECT_EQ(bank->sineTable[384], -1.0);
    // Exact equality holds only if the build evaluates the same expression, (j / 512.0) * 2pi, in
    // this order.
    for (int j = 0; j < kSize; ++j)
        EXPECT_EQ(bank->sineTable[j], std::sin((j / 512.0) * (2.0 * kPi))) << j;
}

TEST_F(BuiltBank, EveryTableIsEitherEmptyOrPeaksAtExactlyOne)
{
    std::set<const double*> distinct;
    for (int w = 0; w < CWaveTableBank::kNumWaveforms; ++w)
    {
        for (int b = 0; b < CWaveTableBank::kNumBands; ++b)
        {
            const double* t = table(w, b);
            ASSERT_NE(t, nullptr) << w << "/" << b;
            distinct.insert(t);
            EXPECT_TRUE(allZero(t) || peakOf(t) == 1.0) << "waveform " << w << " band " << b;
        }
    }
    // 45 waveforms times 36 bands gives 1620 distinct addresses, so no two slots alias, not even
    // empty ones.
    EXPECT_EQ(distinct.size(), 45u * 36u);
}

TEST_F(BuiltBank, EmptyTables)
{
    std::set<std::pair<int, int>> empty;
    for (int w = 0; w < 45; ++w)
        empty.insert({w, 35});
    // Band 23 holds 13 harmonics and band 24 holds 11, so waveform 36 is empty from band 24 on.
    for (int b = 24; b < 36; ++b)
        empty.insert({36, b}); // no harmonic below 13
    for (int w : {18, 21, 24, 29})
    { // series start at harmonic 2
        // Bands 33 and 34 hold a single harmonic, which these series do not contain.
        empty.insert({w, 33});
        empty.insert({w, 34});
    }
    for (int b = 33; b < 36; ++b)
        empty.insert({1, b}); // n = 0
    for (int w = 0; w < 45; ++w)
    {
        for (int b = 0; b < 36; ++b)
            EXPECT_EQ(allZero(table(w, b)), empty.count({w, b}) == 1) << "waveform " << w << " band " << b;
    }
}

TEST_F(BuiltBank, FatSawInBand16SpansFourToOne)
{
    // Band 16 holds 49 harmonics. Normalising by the maximum leaves the minimum near -3.98, as the
    // note on directTable's normalisation explains.
    EXPECT_EQ(peakOf(table(6, 16)), 1.0);
    EXPECT_NEAR(lowOf(table(6, 16)), -3.98, 0.01);
}

TEST_F(BuiltBank, SawtoothWithOneOrTwoHarmonicsIsASine)
{
    // These bands hold 2, 2, 1 and 1 harmonics. For the two-harmonic bands the second term's sigma
    // is sin(pi)/pi, which leaves only a negligible remainder.
    for (int band : {31, 32, 33, 34})
    {
        for (int l = 0; l < kSize; ++l)
            ASSERT_NEAR(table(0, band)[l], std::sin(2.0 * kPi * l / kSize), 1e-12) << band << "/" << l;
    }
}

TEST_F(BuiltBank, SawAndOddWavesStartAtZero)
{
    for (int b = 0; b < 36; ++b)
    {
        // Every sine term is sin(0) at sample 0, so the sum is exactly zero whatever the band.
        EXPECT_EQ(table(0, b)[0], 0.0) << b;
        EXPECT_EQ(table(1, b)[0], 0.0) << b;
    }
}

TEST_F(BuiltBank, MatchesDirectSums)
{
    // band 0 runs past harmonic 256 and reads entry 800; 7 does too; 16 and 33 are short series
    for (int band : {0, 7, 16, 33})
    {
        // The counts are 800, 237, 49 and 1 at 44100.
        const int harmonics = CWaveTableBank::harmonicCount(44100.0, band);
        for (int w = 0; w < CWaveTableBank::kNumWaveforms; ++w)
        {
            const std::vector<double> expected = directTable(*bank, w, harmonics);
            double worst = 0.0;
            for (int l = 0; l < kSize; ++l)
                worst = std::max(worst, std::fabs(table(w, band)[l] - expected[l]));
            EXPECT_LT(worst, 1e-12) << "waveform " << w << " band " << band;
        }
    }
}

TEST_F(BuiltBank, SampleZeroIsTheCosineSum)
{
    // Before normalisation sample 0 is A[1] + ... + A[N]; compare through the table's peak.
    const int band = 16;
    const int harmonics = CWaveTableBank::harmonicCount(44100.0, band);
    for (int k = 0; k < CWaveTableBank::kNumPairs; ++k)
    {
        double cosineSum = 0.0;
        for (int m = 1; m <= harmonics; ++m)
            cosineSum += bank->coefficients[2 * k][m];
        // This recomputes the unnormalised table to recover the divisor that the build used.
        std::vector<double> raw(kSize, 0.0);
        for (int l = 0; l < kSize; ++l)
        {
            for (int m = 1; m <= harmonics; ++m)
            {
                const double theta = 2.0 * kPi * l * m / kSize;
                raw[l] += bank->coefficients[2 * k + 1][m] * std::sin(theta) +
                          bank->coefficients[2 * k][m] * std::cos(theta);
            }
        }
        const double peak = *std::max_element(raw.begin(), raw.end());
        // A scale of 1 when the peak is not positive mirrors the table being left undivided in
        // that case.
        const double scale = peak > 0.0 ? peak : 1.0;
        EXPECT_NEAR(table(k + 2, band)[0] * scale, cosineSum, 1e-12) << "pair " << k;
    }
}

TEST(WaveTableBank, RatesAboveTheCoefficientsUseHarmonic800AtMost)
{
    auto reference = std::make_unique<CWaveTableBank>();
    reference->build(44100.0);
    auto fast = std::make_unique<CWaveTableBank>();
    // Band 0 is capped at 800 harmonics at both rates, so the two band-0 tables must match
    // exactly, not just within a tolerance.
    fast->build(96000.0);
    for (int w = 0; w < CWaveTableBank::kNumWaveforms; ++w)
    {
        // band 0 carries harmonics 1..800 at both rates
        for (int l = 0; l < kSize; ++l)
            ASSERT_EQ(fast->tables[w][0][l], reference->tables[w][0][l]) << w << "/" << l;
        for (int b = 0; b < CWaveTableBank::kNumBands; ++b)
        {
            const double* t = fast->tables[w][b];
            EXPECT_TRUE(allZero(t) || peakOf(t) == 1.0) << w << "/" << b;
        }
    }
}

TEST(WaveTableBank, RatesWithoutRoomForHarmonicsGiveEmptyTables)
{
    for (double rate : {0.0, -1.0, 100.0, std::numeric_limits<double>::quiet_NaN()})
    {
        auto bank = std::make_unique<CWaveTableBank>();
        // The checks dereference every slot, so even a build without room for harmonics must leave
        // non-null, all-zero tables.
        bank->build(rate);
        for (int w = 0; w < CWaveTableBank::kNumWaveforms; ++w)
        {
            for (int b = 0; b < CWaveTableBank::kNumBands; ++b)
                ASSERT_TRUE(allZero(bank->tables[w][b])) << rate << " " << w << "/" << b;
        }
    }
}

TEST(WaveTableBank, ReleaseOfANeverBuiltBankDoesNothing)
{
    auto bank = std::make_unique<CWaveTableBank>();
    // Releasing twice shows that release on unset pointers is a no-op rather than a double free.
    bank->release();
    bank->release();
    for (int w = 0; w < CWaveTableBank::kNumWaveforms; ++w)
    {
        for (int b = 0; b < CWaveTableBank::kNumBands; ++b)
            ASSERT_EQ(bank->tables[w][b], nullptr);
    }
    // The constructor's coefficients survive release, as shown by entry [13][1] still reading 1.0.
    EXPECT_EQ(bank->coefficients[13][1], 1.0);
}

TEST(WaveTableBank, ReleaseClearsPointersAndKeepsTheRest)
{
    auto bank = std::make_unique<CWaveTableBank>();
    bank->build(44100.0);
    const double organ = bank->coefficients[13][512];
    // Release clears only the table pointers, and the rate, the bank's own sine table and its
    // coefficients stay as built.
    bank->release();
    for (int w = 0; w < CWaveTableBank::kNumWaveforms; ++w)
    {
        for (int b = 0; b < CWaveTableBank::kNumBands; ++b)
            ASSERT_EQ(bank->tables[w][b], nullptr);
    }
    EXPECT_EQ(bank->sampleRate, 44100.0);
    EXPECT_EQ(bank->sineTable[128], 1.0);
    EXPECT_EQ(bank->coefficients[13][512], organ);
}

} // namespace
