// The cutoff steps' 2^x and tan(x): within a few units in the last place of the C library
// over the arguments the filters pass, and the same bits in a vector's lanes as alone.
#include "dsp/CurveKernels.h"
#include "synth/Lanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

using zarn::Lanes;

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Worst relative error against the C library over n arguments drawn from [from, to].
template <class Kernel, class Library>
double worstError(Kernel kernel, Library library, double from, double to, double& where)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> argument(from, to);
    double worst = 0.0;
    for (int n = 0; n < 200000; ++n)
    {
        const double x = n < 2 ? (n == 0 ? from : to) : argument(random);
        const double expected = library(x);
        const double error = std::fabs(kernel(x) - expected) / expected;
        if (error > worst)
        {
            worst = error;
            where = x;
        }
    }
    return worst;
}

TEST(CurveKernels, CloseToTheCLibraryOverTheFiltersArguments)
{
    constexpr double kUlp = std::numeric_limits<double>::epsilon();
    struct Case
    {
        const char* name;
        double (*kernel)(double);
        double (*library)(double);
        double from, to, ulps;
    };
    const Case cases[] = {
        // cutoff offsets of +-240 semitones and beyond
        {"exp2", [](double x) { return zarn::exp2Curve(x); }, [](double x) { return std::pow(2.0, x); },
         -40.0, 40.0, 2.0},
        // pi fc / fs for 20 Hz at 384 kHz up to the highest cutoff, 0.45 of the rate
        {"tan", [](double x) { return zarn::tanCurve(x); }, [](double x) { return std::tan(x); }, 1.6e-4,
         0.45 * 3.141592653589793, 8.0},
        {"tan near 0", [](double x) { return zarn::tanCurve(x); }, [](double x) { return std::tan(x); }, 1e-9,
         1e-3, 4.0},
    };
    for (const Case& c : cases)
    {
        double where = 0.0;
        EXPECT_LE(worstError(c.kernel, c.library, c.from, c.to, where), c.ulps * kUlp)
            << c.name << " at " << where;
    }
}

TEST(CurveKernels, Exp2IsExactAtIntegersAndHeldFarOut)
{
    for (int n = -60; n <= 60; ++n)
        EXPECT_EQ(zarn::exp2Curve(double(n)), std::ldexp(1.0, n)) << n;
    EXPECT_EQ(zarn::exp2Curve(-0.0), 1.0);
    // beyond +-1000 the argument is held there: finite, and far past any cutoff's clamp
    EXPECT_EQ(zarn::exp2Curve(5000.0), std::ldexp(1.0, 1000));
    EXPECT_EQ(zarn::exp2Curve(-std::numeric_limits<double>::infinity()), std::ldexp(1.0, -1000));
    EXPECT_TRUE(std::isnan(zarn::exp2Curve(std::numeric_limits<double>::quiet_NaN())));
}

TEST(CurveKernels, LanesGiveTheBitsOfTheScalarSteps)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> exponent(-30.0, 30.0);
    std::uniform_real_distribution<double> angle(1e-4, 1.4);
    for (int n = 0; n < 10000; ++n)
    {
        const Lanes x = {exponent(random), exponent(random), -0.0, double(n % 7 - 3)};
        const Lanes a = {angle(random), angle(random), angle(random), 1e-6};
        const Lanes powers = zarn::exp2Curve(x);
        const Lanes tangents = zarn::tanCurve(a);
        for (int i = 0; i < 4; ++i)
        {
            ASSERT_TRUE(sameBits(powers[i], zarn::exp2Curve(x[i]))) << x[i];
            ASSERT_TRUE(sameBits(tangents[i], zarn::tanCurve(a[i]))) << a[i];
        }
    }
}

} // namespace
