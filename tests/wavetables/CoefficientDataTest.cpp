// The stored spectra of the coefficient pairs: counts, listed values, zero patterns,
// formula tolerances, precision and the character of each wave.
#include "wavetables/WaveTableBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// One bank is built for the whole suite in SetUpTestSuite and freed in TearDownTestSuite; every
// test only reads its coefficient arrays, so they can share it.
class CoefficientData : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { bank = new CWaveTableBank; }
    static void TearDownTestSuite()
    {
        delete bank;
        bank = nullptr;
    }

    // Coefficient arrays come in pairs: array 2 * pair holds the a terms and 2 * pair + 1 the b
    // terms, indexed by harmonic number n; the sine-only test treats a as the cosine part, so b is
    // the sine part.
    static double a(int pair, int n) { return bank->coefficients[2 * pair][n]; }
    static double b(int pair, int n) { return bank->coefficients[2 * pair + 1][n]; }
    static double magnitude(int pair, int n) { return std::hypot(a(pair, n), b(pair, n)); }
    // A harmonic counts as present when either term is nonzero, so a harmonic with only a sine
    // term still counts.
    static bool present(int pair, int n) { return a(pair, n) != 0.0 || b(pair, n) != 0.0; }

    // Harmonics of a pair ordered by magnitude, strongest first.
    static std::vector<int> strongest(int pair, size_t count)
    {
        // Collects the present harmonics 1 to 800 in ascending order; the stable sort keeps equal
        // magnitudes in that order, and the result is cut to count, or kept shorter when fewer are
        // present.
        std::vector<int> order;
        for (int n = 1; n <= 800; ++n)
        {
            if (present(pair, n))
                order.push_back(n);
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](int x, int y) { return magnitude(pair, x) > magnitude(pair, y); });
        order.resize(std::min(order.size(), count));
        return order;
    }

    static CWaveTableBank* bank;
};

CWaveTableBank* CoefficientData::bank = nullptr;

// Most harmonic loops below start at 1, so index 0 is checked on its own here for every array.
TEST_F(CoefficientData, ConstructionLeavesNoTablesAndEntryZeroEmpty)
{
    for (int w = 0; w < CWaveTableBank::kNumWaveforms; ++w)
    {
        for (int band = 0; band < CWaveTableBank::kNumBands; ++band)
            ASSERT_EQ(bank->tables[w][band], nullptr);
    }
    for (int array = 0; array < CWaveTableBank::kNumCoefficientArrays; ++array)
        EXPECT_EQ(bank->coefficients[array][0], 0.0) << "array " << array;
}

TEST_F(CoefficientData, OrganIsAnOctaveSeries)
{
    EXPECT_EQ(b(6, 1), 1.0);
    EXPECT_EQ(b(6, 2), 0.5);
    EXPECT_EQ(b(6, 512), 0.001953125);
    EXPECT_EQ(b(6, 3), 0.0);
    EXPECT_EQ(b(6, 768), 0.0);
    int count = 0;
    for (int n = 0; n <= 800; ++n)
    {
        EXPECT_EQ(a(6, n), 0.0);
        // n & (n - 1) is zero only for powers of two; with n below 800 that leaves 1, 2, 4 ...
        // 512, ten harmonics, and 512 gives 1/512 = 0.001953125, as checked above.
        const bool powerOfTwo = n > 0 && (n & (n - 1)) == 0 && n < 800;
        EXPECT_EQ(b(6, n), powerOfTwo ? 1.0 / n : 0.0) << n;
        count += b(6, n) != 0.0;
    }
    EXPECT_EQ(count, 10);
}

// Exact equality: pair 33 must hold the very same doubles as pair 18, harmonic 0 included.
TEST_F(CoefficientData, Pair33RepeatsPair18)
{
    for (int n = 0; n <= 800; ++n)
    {
        ASSERT_EQ(a(33, n), a(18, n)) << n;
        ASSERT_EQ(b(33, n), b(18, n)) << n;
    }
}

TEST_F(CoefficientData, SineOnlyPairsHaveNoCosineTerms)
{
    const std::set<int> sineOnly = {0, 3, 6, 16, 17, 19, 20, 21, 22, 27, 29, 32, 34};
    for (int pair = 0; pair < CWaveTableBank::kNumPairs; ++pair)
    {
        bool anyCosine = false;
        // Harmonic 0 is left out here; ConstructionLeavesNoTablesAndEntryZeroEmpty already
        // requires it to be zero.
        for (int n = 1; n <= 800; ++n)
            anyCosine = anyCosine || a(pair, n) != 0.0;
        EXPECT_EQ(anyCosine, sineOnly.count(pair) == 0) << "pair " << pair;
    }
}

TEST_F(CoefficientData, HarmonicCountsAndHighestHarmonic)
{
    struct Expected
    {
        int pair, count, highest;
    };
    // Each row gives the number of present harmonics and the highest one, up to 800; {4, 800, 800}
    // means every harmonic 1 to 800 is present.
    const Expected table[] = {
        {0, 6, 9},      {1, 689, 798},  {2, 338, 729},  {3, 3, 11},     {4, 800, 800},  {5, 800, 800},
        {6, 10, 512},   {7, 800, 800},  {8, 787, 800},  {9, 800, 800},  {10, 800, 800}, {11, 787, 800},
        {12, 800, 800}, {13, 800, 800}, {14, 800, 800}, {15, 579, 798}, {16, 3, 4},     {17, 147, 148},
        {18, 776, 799}, {19, 388, 798}, {20, 7, 13},    {21, 267, 799}, {22, 398, 798}, {23, 768, 800},
        {24, 437, 800}, {25, 617, 775}, {26, 399, 737}, {27, 8, 61},    {28, 577, 798}, {29, 42, 240},
        {30, 740, 799}, {31, 715, 800}, {32, 6, 9},     {33, 776, 799}, {34, 10, 212},  {35, 534, 800},
        {36, 600, 799}, {37, 667, 800}, {38, 700, 799}, {39, 400, 799}, {40, 400, 799}, {41, 400, 799},
        {42, 400, 799},
    };
    for (const Expected& e : table)
    {
        int count = 0;
        int highest = 0;
        for (int n = 1; n <= 800; ++n)
        {
            if (present(e.pair, n))
            {
                ++count;
                highest = n;
            }
        }
        EXPECT_EQ(count, e.count) << "pair " << e.pair;
        EXPECT_EQ(highest, e.highest) << "pair " << e.pair;
    }
}

TEST_F(CoefficientData, ListedValues)
{
    struct Listed
    {
        int pair, n;
        double a, b;
    };
    // EXPECT_EQ on doubles passes only when the listed literal converts to exactly the stored
    // value.
    const Listed table[] = {
        {0, 1, 0, 1},
        {0, 2, 0, 0.8},
        {0, 3, 0, 0.3},
        {0, 6, 0, 0.6},
        {0, 7, 0, 0.3},
        {0, 9, 0, 0.1},
        {1, 1, 0.010774, -0.0328},
        {1, 2, 0.006182, 0.003407},
        {1, 3, 0.130377, 0.063084},
        {2, 1, 0.210819, 0.100727},
        {2, 2, 0.056576, 0.036033},
        {2, 3, 0.036899, -0.004744},
        {3, 1, 0, 0.8},
        {3, 10, 0, 0.4},
        {3, 11, 0, 0.6},
        {4, 1, -0.17812, -0.140319},
        {4, 2, -0.075113, -0.134901},
        {4, 3, -0.033444, -0.102737},
        {5, 1, 0.392687, 0.34722},
        {5, 2, 0.302123, -0.274989},
        {5, 3, -0.046144, 0.255323},
        {7, 1, -0.299394, 0.60708},
        {7, 2, 0.303736, 0.62405},
        {7, 3, -0.023759, -0.188312},
        {8, 1, -0.004077, -0.081233},
        {8, 9, 0.331765, 0.160613},
        {9, 1, 0.04733, 0.084892},
        {9, 7, -0.127806, -0.395547},
        {10, 1, -0.000895, 1.27147},
        {10, 2, 0.00156, 0.000297},
        {10, 3, -0.000561, 0.42382},
        {11, 1, -0.405109, -0.022291},
        {11, 2, -0.001326, 0.012004},
        {11, 3, -0.043839, -0.007295},
        {12, 2, -0.181263, -0.078614},
        {12, 5, -0.092937, 0.149753},
        {13, 1, 0.069731, 0.362428},
        {13, 2, -0.207114, -0.084516},
        {14, 1, -0.066088, 0.44502},
        {14, 5, -0.372414, 0.192201},
        {15, 4, -0.078333, 0.000929},
        {15, 5, 0.091842, -0.001362},
        {15, 20, -0.004618, 0.000273},
        {15, 21, 0.005326, -0.000332},
        {16, 2, 0, 0.5},
        {16, 3, 0, 0.4},
        {16, 4, 0, 0.3},
        {17, 5, 0, 0.094412},
        {17, 18, 0, -0.008002235},
        {17, 19, 0, -0.01515277},
        {17, 33, 0, 0.010155},
        {18, 8, 0.069404, 0.004535},
        {18, 9, 0.075247, 0.017163},
        {18, 10, 0.061174, 0.014621},
        {19, 2, 0, 0.003143},
        {19, 4, 0, 0.004444},
        {19, 20, 0, 0.02029},
        {19, 22, 0, 0.006185},
        {20, 1, 0, 1},
        {20, 2, 0, 0.1},
        {20, 4, 0, 0.3},
        {20, 7, 0, 0.2},
        {20, 9, 0, 0.3},
        {20, 11, 0, 0.4},
        {20, 13, 0, 0.1},
        {21, 1, 0, 0.001852},
        {21, 4, 0, 0.001852},
        {21, 22, 0, 0.026847},
        {21, 25, 0, 0.029444},
        {22, 2, 0, -0.0002618914},
        {22, 24, 0, 0.036289},
        {22, 26, 0, -0.01961161},
        {23, 1, -0.004717, 0.107694},
        {23, 3, -0.008612, 0.063145},
        {24, 1, 0.102952, -0.106018},
        {24, 2, 0.152563, 0.052615},
        {25, 1, 0.253665, 0.097762},
        {25, 2, 0.04892, -0.161525},
        {25, 3, 0.02636, 0.058332},
        {26, 1, 0.051466, 0.014556},
        {26, 2, 0.225024, -0.020578},
        {27, 2, 0, 0.102138},
        {27, 5, 0, -0.03064241},
        {27, 14, 0, 0.013363},
        {27, 21, 0, -0.01171911},
        {27, 35, 0, 0.011895},
        {27, 44, 0, -0.005304366},
        {27, 52, 0, 0.001027},
        {27, 61, 0, -0.008535792},
        {28, 1, -0.012812, 0.009995},
        {28, 2, 0.025575, 0.004773},
        {29, 1, 0, 0.144444},
        {29, 14, 0, -0.02524134},
        {29, 15, 0, -0.0248636},
        {29, 16, 0, -0.02407407},
        {30, 3, 0.196188, 0.04912},
        {30, 4, 0.071209, -0.029575},
        {31, 4, 0.052193, -0.037383},
        {31, 3, 0.033131, 0.008614},
        {32, 1, 0, 1},
        {32, 3, 0, 0.5},
        {32, 4, 0, 0.3},
        {32, 5, 0, 0.1},
        {32, 7, 0, 0.3},
        {32, 9, 0, 0.2},
        {34, 13, 0, 0.108372},
        {34, 34, 0, 0.060342},
        {34, 50, 0, 0.043212},
        {34, 63, 0, 0.03313},
        {34, 83, 0, 0.025205},
        {34, 107, 0, 0.017365},
        {34, 132, 0, 0.012733},
        {34, 157, 0, 0.007537},
        {34, 185, 0, 0.004085},
        {34, 212, 0, -0.0002543714},
        {35, 1, -0.00026, -0.31831},
        {35, 2, -0.00026, -0.159155},
        {36, 1, -0.00026, -0.31831},
        {36, 3, -0.00026, -0.106103},
        {37, 1, -0.00026, -0.31831},
        {37, 3, -0.00026, -0.106103},
        {38, 1, -0.00026, -0.31831},
        {38, 3, -0.00026, -0.106103},
        {39, 1, -0.31857, -0.318049},
        {39, 3, 0.105843, -0.106363},
        {39, 5, -0.063922, -0.063401},
        {40, 1, -0.367726, -0.211906},
        {40, 3, -0.000174, -0.070735},
        {40, 5, 0.073336, -0.042742},
        {41, 1, -0.384364, -0.158841},
        {41, 3, -0.022105, -0.052998},
        {41, 5, 0.013055, -0.031885},
        {42, 1, -0.400128, -0.07925},
        {42, 3, -0.039764, -0.026428},
        {42, 5, -0.010699, -0.015872},
    };
    for (const Listed& e : table)
    {
        EXPECT_EQ(a(e.pair, e.n), e.a) << "pair " << e.pair << " A[" << e.n << "]";
        EXPECT_EQ(b(e.pair, e.n), e.b) << "pair " << e.pair << " B[" << e.n << "]";
    }
}

TEST_F(CoefficientData, HarmonicOnePresence)
{
    // Pairs 16, 19, 22 and 27 start at harmonic 2, while pair 34 has nothing below 13.
    const std::set<int> withoutFundamental = {16, 19, 22, 27, 34};
    for (int pair = 0; pair < CWaveTableBank::kNumPairs; ++pair)
        EXPECT_EQ(present(pair, 1), withoutFundamental.count(pair) == 0) << "pair " << pair;
    for (int pair : {16, 19, 22, 27})
        EXPECT_TRUE(present(pair, 2)) << "pair " << pair;
    for (int n = 1; n < 13; ++n)
        EXPECT_FALSE(present(34, n)) << n;
    EXPECT_TRUE(present(34, 13));
}

TEST_F(CoefficientData, ZeroPatterns)
{
    struct Pattern
    {
        int pair;
        // Captureless lambdas convert to this plain function pointer; a harmonic failing the
        // predicate must be absent, while one passing it may still be zero.
        bool (*allowed)(int);
        const char* name;
    };
    const Pattern patterns[] = {
        {19, [](int n) { return n % 2 == 0; }, "even"},        {22, [](int n) { return n % 2 == 0; }, "even"},
        {21, [](int n) { return n % 3 == 1; }, "n mod 3 = 1"}, {39, [](int n) { return n % 2 == 1; }, "odd"},
        {40, [](int n) { return n % 2 == 1; }, "odd"},         {41, [](int n) { return n % 2 == 1; }, "odd"},
        {42, [](int n) { return n % 2 == 1; }, "odd"},
    };
    for (const Pattern& p : patterns)
    {
        for (int n = 1; n <= 800; ++n)
        {
            if (!p.allowed(n))
            {
                EXPECT_FALSE(present(p.pair, n)) << "pair " << p.pair << " (" << p.name << ") harmonic " << n;
            }
        }
    }
    // pair 21 uses every harmonic it may: 267 of them up to 799
    for (int n = 1; n <= 799; n += 3)
        EXPECT_TRUE(present(21, n)) << n;
}

TEST_F(CoefficientData, StepsAreSawtoothsWithoutMultiples)
{
    const int steps[][2] = {{35, 3}, {36, 4}, {37, 6}, {38, 8}};
    // For each step pair k, every multiple of k is absent and every other harmonic is a falling
    // sawtooth term; at n = 1, -1 / pi = -0.31831, as listed for pairs 35 to 38, with a fixed a
    // term of -0.00026.
    for (const auto& [pair, k] : steps)
    {
        for (int n = 1; n <= 800; ++n)
        {
            if (n % k == 0)
            {
                EXPECT_FALSE(present(pair, n)) << "pair " << pair << " harmonic " << n;
                continue;
            }
            EXPECT_EQ(a(pair, n), -0.00026) << "pair " << pair << " harmonic " << n;
            EXPECT_NEAR(b(pair, n), -1.0 / (kPi * n), 6e-5) << "pair " << pair << " harmonic " << n;
        }
    }
}

TEST_F(CoefficientData, PyramidFourFollowsItsFormula)
{
    for (int n = 1; n <= 799; n += 2)
    {
        // The sign follows (n - 1) / 2: n = 1 gives -1, so a is about -1/pi - 0.00026 = -0.31857
        // and b about -1/pi + 0.00026 = -0.318049, the listed values; n = 3 gives +1 and a =
        // 0.106103 - 0.00026 = 0.105843.
        const double sign = ((n - 1) / 2) % 2 == 0 ? -1.0 : 1.0; // -, +, - over n = 1, 3, 5
        EXPECT_NEAR(a(39, n), sign / (kPi * n) - 0.00026, 6e-5) << n;
        EXPECT_NEAR(b(39, n), -1.0 / (kPi * n) - sign * 0.00026, 6e-5) << n;
    }
}

TEST_F(CoefficientData, SquareFollowsFourOverPiN)
{
    for (int n = 1; n <= 800; ++n)
    {
        if (n % 2 == 1)
        {
            // The ratio to the ideal square wave term 4 / (pi n): harmonic 1 stores 1.27147
            // against 1.27324, about 0.9986; the ratio stays below 1 and falls to about 0.54 at
            // 799.
            const double ratio = b(10, n) / (4.0 / (kPi * n));
            if (n <= 11)
            {
                EXPECT_NEAR(ratio, 0.9986, 0.0003) << n;
            }
            EXPECT_GT(ratio, 0.53) << n;
            EXPECT_LT(ratio, 1.0) << n;
        }
        else
        {
            // Even harmonics and all a terms are allowed only small leftovers below 0.0016.
            EXPECT_LT(std::fabs(b(10, n)), 0.0016) << n;
        }
        EXPECT_LT(std::fabs(a(10, n)), 0.0016) << n;
    }
    EXPECT_NEAR(b(10, 799) / (4.0 / (kPi * 799)), 0.54, 0.01);
}

TEST_F(CoefficientData, TriangleFollowsFourOverPiSquaredNSquared)
{
    const double shape[][2] = {{1, 1.0}, {3, 0.97}, {5, 0.92}};
    for (const auto& [n, fraction] : shape)
        EXPECT_NEAR(a(11, int(n)) / (-4.0 / (kPi * kPi * n * n)), fraction, 0.01) << n;
    for (int n = 1; n <= 100; ++n)
    {
        const double expectedSign = n % 2 == 0 ? 1.0 : -1.0;
        // b alternates sign, negative at odd n, and shrinks about as 1 / n: harmonic 1 has
        // -0.022291 and 2 has 0.012004, so |b| n is 0.022 and 0.024.
        EXPECT_GT(b(11, n) * expectedSign, 0.0) << n;
        EXPECT_NEAR(std::fabs(b(11, n)) * n, 0.02, 0.006) << n;
    }
}

TEST_F(CoefficientData, FatSawFollowsFallingSawtooth)
{
    const double firstThree[] = {0.44, 0.85, 0.97};
    // The first three harmonics sit under the ideal sawtooth: harmonic 1 stores -0.140319 against
    // -0.31831, ratio 0.44; harmonic 4 is checked by neither loop.
    for (int n = 1; n <= 3; ++n)
        EXPECT_NEAR(b(4, n) / (-1.0 / (kPi * n)), firstThree[n - 1], 0.01) << n;
    for (int n = 5; n <= 800; ++n)
    {
        const double ratio = b(4, n) / (-1.0 / (kPi * n));
        EXPECT_NEAR(ratio, 1.0, n <= 100 ? 0.002 : 0.023) << n;
    }
    for (int n = 2; n <= 20; ++n)
    {
        EXPECT_LT(a(4, n), 0.0) << n;
        // Harmonic 2 stores -0.075113, and 0.075113 * 4 = 0.30, inside 0.28 plus or minus 0.06.
        EXPECT_NEAR(-a(4, n) * n * n, 0.28, 0.06) << n; // about 1/n^2
    }
}

// Stored values have six decimal places and no more than six significant digits; pairs
// 17, 19, 21, 22, 27, 29 and 34 may also carry seven significant digits, and do. Pair 6
// is computed (1/n), not stored.
TEST_F(CoefficientData, ValuesCarryTheStatedPrecision)
{
    // A value has a precision when printing it in that format and parsing the text back gives the
    // same double; %.6f means six decimal places, %.5e six significant digits and %.6e seven.
    auto roundTrips = [](double v, const char* format) {
        char text[64];
        std::snprintf(text, sizeof text, format, v);
        return std::strtod(text, nullptr) == v;
    };
    const std::set<int> sevenDigitPairs = {17, 19, 21, 22, 27, 29, 34};
    for (int pair = 0; pair < CWaveTableBank::kNumPairs; ++pair)
    {
        // Pair 6 holds 1/n, and 1/512 = 0.001953125 has more than six decimals, so it could not
        // pass the six-digit check.
        if (pair == 6)
            continue;
        bool needsSeven = false;
        for (int array = 2 * pair; array <= 2 * pair + 1; ++array)
        {
            for (int n = 1; n <= 800; ++n)
            {
                const double v = bank->coefficients[array][n];
                const bool six = roundTrips(v, "%.6f") && roundTrips(v, "%.5e");
                const bool seven = roundTrips(v, "%.6e");
                if (sevenDigitPairs.count(pair) != 0)
                {
                    EXPECT_TRUE(six || seven) << "pair " << pair << " harmonic " << n << " value " << v;
                    // A seven-digit pair must need seven somewhere: pair 17's -0.008002235 prints
                    // as -0.008002 under %.6f, which does not parse back, but survives %.6e.
                    needsSeven = needsSeven || !six;
                }
                else
                {
                    EXPECT_TRUE(six) << "pair " << pair << " harmonic " << n << " value " << v;
                }
            }
        }
        if (sevenDigitPairs.count(pair) != 0)
        {
            EXPECT_TRUE(needsSeven) << "pair " << pair;
        }
    }
}

TEST_F(CoefficientData, StrongestHarmonicsInStatedOrder)
{
    struct Order
    {
        int pair;
        std::vector<int> harmonics;
    };
    // Harmonics are listed strongest first; only as many as listed are compared, with ties falling
    // back to ascending harmonic number through the stable sort.
    const Order table[] = {
        {1, {3}},
        {2, {1, 2, 3, 4, 5, 6}},
        {5, {1, 2, 3, 6, 4}},
        {8, {9, 4, 3, 2}},
        {9, {7, 6, 3, 9}},
        {12, {2, 5, 4}},
        {13, {1, 2, 5}},
        {15, {5, 4}},
        {17, {5}},
        {18, {9, 8, 10, 13, 14}},
        {19, {20}},
        {21, {25}},
        {22, {24}},
        {23, {1, 3, 6, 9}},
        {24, {2, 1}},
        {25, {1, 2, 3}},
        {26, {2}},
        {28, {2, 1, 3}},
        {29, {1}},
        {30, {3}},
        {31, {4, 3, 2, 5}},
        {33, {9, 8, 10, 13, 14}},
        {34, {13}},
    };
    for (const Order& e : table)
        EXPECT_EQ(strongest(e.pair, e.harmonics.size()), e.harmonics) << "pair " << e.pair;

    // Pairs whose two leading harmonics are about equal.
    const int equalPairs[][3] = {{7, 1, 2}, {14, 1, 5}};
    // Compared as sets because the two are about equal: pair 7 has magnitudes about 0.677 at 1 and
    // 0.694 at 2, ratio 0.975.
    for (const auto& [pair, x, y] : equalPairs)
    {
        const std::vector<int> top = strongest(pair, 2);
        EXPECT_EQ(std::set<int>(top.begin(), top.end()), (std::set<int>{x, y})) << "pair " << pair;
        EXPECT_NEAR(magnitude(pair, x) / magnitude(pair, y), 1.0, 0.1) << "pair " << pair;
    }
}

TEST_F(CoefficientData, DominantHarmonicsDominate)
{
    // pair, harmonic, how many times stronger than any other
    const double table[][3] = {{1, 3, 1.5}, {17, 5, 3.0}, {26, 2, 1.5}, {30, 3, 2.0}};
    // The table is double so the factor fits; pair and harmonic are cast back to int. Harmonics
    // absent from a pair have magnitude zero and pass as long as the dominant one is present.
    for (const auto& [p, h, factor] : table)
    {
        const int pair = int(p);
        for (int n = 1; n <= 800; ++n)
        {
            if (n != int(h))
            {
                EXPECT_GT(magnitude(pair, int(h)), factor * magnitude(pair, n))
                    << "pair " << pair << " vs " << n;
            }
        }
    }
    // "Uuh": little above the 3rd; "Male": weak fundamental.
    for (int n = 4; n <= 800; ++n)
        EXPECT_LT(magnitude(25, n), 0.5 * magnitude(25, 3)) << n;
    // Pair 18's fundamental must stay under a fifth of its strongest harmonic, 9.
    EXPECT_LT(magnitude(18, 1), 0.2 * magnitude(18, 9));
}

TEST_F(CoefficientData, HarmonicsOneHoldsItsEnergyInFourAndFive)
{
    double total = 0.0;
    for (int n = 1; n <= 800; ++n)
        total += magnitude(15, n) * magnitude(15, n);
    const double fourFive = magnitude(15, 4) * magnitude(15, 4) + magnitude(15, 5) * magnitude(15, 5);
    // Over 99 percent of the summed squared magnitude across 1 to 800 lies in harmonics 4 and 5.
    EXPECT_GT(fourFive / total, 0.99);
    // Each band of 16 above weakens: 16k + 4 and 16k + 5 beat their counterparts 16 higher, for k
    // up to 48 so that 16 * 48 + 21 = 789 stays within 800.
    for (int k = 1; k < 49; ++k)
    {
        EXPECT_GT(magnitude(15, 16 * k + 4), magnitude(15, 16 * k + 20)) << k;
        EXPECT_GT(magnitude(15, 16 * k + 5), magnitude(15, 16 * k + 21)) << k;
    }
}

TEST_F(CoefficientData, NoBassRisesToTheTwentiethThenAlternatesInBands)
{
    // b rises over the even harmonics 2 to 20, where pair 19's listed 0.003143 at 2 climbs to
    // 0.02029 at 20.
    for (int n = 4; n <= 20; n += 2)
        EXPECT_GT(b(19, n), b(19, n - 2)) << n;
    int signChanges = 0;
    double previous = b(19, 22);
    for (int n = 24; n <= 798; n += 2)
    {
        // Absent harmonics are skipped so they neither count as a change nor reset the previous
        // sign.
        if (b(19, n) == 0.0)
            continue;
        signChanges += (b(19, n) > 0.0) != (previous > 0.0);
        previous = b(19, n);
    }
    EXPECT_GT(signChanges, 50);
}

TEST_F(CoefficientData, AdditiveNineIsAFundamentalWithShrinkingClusters)
{
    const int centres[] = {15, 30, 49, 67, 105, 128, 165, 198, 239};
    // Starting at 1.0 only requires the first cluster's peak to be below 1; each later cluster
    // must be weaker than the one before.
    double previousPeak = 1.0;
    for (int i = 0; i < 9; ++i)
    {
        double peak = 0.0;
        for (int n = centres[i] - 3; n <= std::min(centres[i] + 3, 800); ++n)
        {
            if (!present(29, n))
                continue;
            // Clusters alternate in sign: those at even positions in centres (15, 49, 105 ...) are
            // negative, the others positive.
            EXPECT_EQ(b(29, n) < 0.0, i % 2 == 0) << "cluster " << centres[i] << " harmonic " << n;
            peak = std::max(peak, std::fabs(b(29, n)));
        }
        EXPECT_GT(peak, 0.0) << centres[i];
        EXPECT_LT(peak, previousPeak) << centres[i];
        previousPeak = peak;
    }
    // Starting at 2 leaves the fundamental, 0.144444, outside the cluster rule; every other
    // present harmonic must lie within 3 of a centre.
    for (int n = 2; n <= 800; ++n)
    {
        if (!present(29, n))
            continue;
        const bool nearCluster =
            std::any_of(std::begin(centres), std::end(centres), [n](int c) { return std::abs(n - c) <= 3; });
        EXPECT_TRUE(nearCluster) << n;
    }
}

} // namespace
