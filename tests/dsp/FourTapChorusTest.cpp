#include "dsp/FourTapChorus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// The chorus rings are large; keep them off the test's stack.
std::unique_ptr<CFourTapChorus> makeChorus(double rate, double amount, double dryWet)
{
    auto chorus = std::make_unique<CFourTapChorus>();
    chorus->setSampleRate(44100);
    chorus->setRate(rate);
    chorus->setAmount(amount);
    chorus->setDryWet(dryWet);
    return chorus;
}

double input(int i)
{
    return std::sin(i * 0.01) + 0.25 * std::sin(i * 0.37);
}

TEST(FourTapChorus, DryMixPassesInputExactly)
{
    auto chorus = makeChorus(1.0, 0.5, 0.0);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(chorus->process(input(i)), input(i));
}

TEST(FourTapChorus, FullWetWithoutDepthDelaysBy400)
{
    auto chorus = makeChorus(1.0, 0.0, 1.0);
    chorus->mixSmoothed = 1.0;
    for (int i = 0; i < 1200; ++i)
    {
        double expected = i >= 400 ? input(i - 400) : 0.0;
        ASSERT_NEAR(chorus->process(input(i)), expected, 1e-12) << i;
    }
}

TEST(FourTapChorus, DryWetModulationIsClamped)
{
    struct Case
    {
        double target, mod;
        bool dry;
    };
    const Case cases[] = {
        {0.2, -0.5, true}, {0.0, std::numeric_limits<double>::quiet_NaN(), true}, {0.5, 0.9, false}};
    for (const Case& c : cases)
    {
        auto chorus = makeChorus(1.0, 0.0, c.target);
        chorus->mixSmoothed = c.target;
        chorus->mixModulation = c.mod;
        for (int i = 0; i < 500; ++i)
        {
            double y = chorus->process(input(i));
            double expected = c.dry ? input(i) : (i >= 400 ? input(i - 400) : 0.0);
            ASSERT_NEAR(y, expected, 1e-12) << c.target << " " << c.mod << " " << i;
        }
    }
}

TEST(FourTapChorus, NegativeDepthSweepsLikePositive)
{
    auto a = makeChorus(3.0, 0.4, 1.0);
    auto b = makeChorus(3.0, 0.0, 1.0);
    a->depthSmoothed = 0.4;
    b->depthModulation = -0.4;
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(a->process(input(i)), b->process(input(i)));
}

TEST(FourTapChorus, RateModulation)
{
    struct Case
    {
        double mod, frequency;
    };
    const Case cases[] = {{0.0, 2.0}, {0.25, 4.0}, {-0.25, 1.0}};
    for (const Case& c : cases)
    {
        auto chorus = makeChorus(2.0, 0.0, 0.0);
        chorus->rateModulated = true;
        chorus->rateModulation = c.mod;
        chorus->process(0.0);
        EXPECT_DOUBLE_EQ(chorus->lfo.frequency, c.frequency);
    }
    auto ignored = makeChorus(2.0, 0.0, 0.0);
    ignored->rateModulation = 1.0;
    ignored->process(0.0);
    EXPECT_EQ(ignored->lfo.frequency, 2.0);
}

TEST(FourTapChorus, WriteIndexWrapsAndTapInterpolatesAcrossTheSeam)
{
    auto chorus = makeChorus(0.0, 0.0, 1.0);
    for (int i = 0; i < CFourTapChorus::kRingSize; ++i)
        chorus->ring[i] = i;
    chorus->writeIndex = CFourTapChorus::kRingSize - 1;
    chorus->process(0.0);
    EXPECT_EQ(chorus->writeIndex, 0);
    chorus->writeIndex = 400;
    chorus->delayOffset = 0.5; // taps at 400.5 samples: index 0 and the slot before it
    chorus->process(0.0);
    EXPECT_EQ(chorus->tapIndex[0], 0);
    EXPECT_EQ(chorus->tapFraction[0], 0.5);
}

TEST(FourTapChorus, ExtremeDepthNeverReadsOutsideTheRing)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double bad : {inf, -inf, nan, 100.0, 1e300})
    {
        auto chorus = makeChorus(5.0, 0.5, 0.7);
        chorus->depthModulation = bad;
        chorus->rateModulated = true;
        chorus->rateModulation = bad;
        for (int i = 0; i < 2000; ++i)
        {
            ASSERT_TRUE(std::isfinite(chorus->process(input(i)))) << bad;
            for (int t = 0; t < 4; ++t)
            {
                ASSERT_GE(chorus->tapIndex[t], 0);
                ASSERT_LT(chorus->tapIndex[t], CFourTapChorus::kRingSize);
            }
        }
    }
}

} // namespace

// The base delay and the depth sweep are 400 and 500 samples at 44.1 kHz and the same
// times in seconds at every other rate.
TEST(FourTapChorus, DelaysAreTheSameInSecondsAtEveryRate)
{
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        SCOPED_TRACE(rate);
        auto chorus = std::make_unique<CFourTapChorus>();
        chorus->setSampleRate(rate);
        chorus->setRate(1.0);
        chorus->setAmount(0.0);
        chorus->setDryWet(1.0);
        chorus->mixSmoothed = 1.0;
        // Without depth every tap reads the base delay: an impulse comes back once,
        // spread over the two slots around it.
        double weighted = 0.0, total = 0.0;
        for (int i = 0; i < static_cast<int>(rate * 0.02); ++i)
        {
            const double y = chorus->process(i == 0 ? 1.0 : 0.0);
            weighted += i * y;
            total += y;
        }
        EXPECT_NEAR(weighted / total / rate, 400.0 / 44100.0, 1e-9);

        // Full depth: the taps spread over 400 to 900 samples' worth of 44.1 kHz.
        chorus->depthSmoothed = 1.0;
        chorus->depthTarget = 1.0;
        double longest = 0.0, shortest = 1e9;
        for (int i = 0; i < static_cast<int>(rate); ++i)
        {
            const int32_t write = chorus->writeIndex;
            chorus->process(0.0);
            for (int t = 0; t < 4; ++t)
            {
                const int32_t back =
                    (write - chorus->tapIndex[t] + CFourTapChorus::kRingSize) % CFourTapChorus::kRingSize;
                const double seconds = (back + chorus->tapFraction[t]) / rate;
                longest = std::max(longest, seconds);
                shortest = std::min(shortest, seconds);
            }
        }
        EXPECT_NEAR(shortest, 400.0 / 44100.0, 2.0 / rate);
        EXPECT_NEAR(longest, 900.0 / 44100.0, 2.0 / rate);
    }
}
