#include "dsp/MoogLadder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

CMoogLadder ladderAt(double cutoff, int type = 0)
{
    CMoogLadder ladder;
    ladder.cutoffInput = cutoff;
    ladder.filterType = type;
    ladder.update();
    return ladder;
}

TEST(MoogLadder, ResponseMixes)
{
    struct Case
    {
        int type;
        double a, b, c, d, e;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 1},   {1, 0, 0, 1, 0, 0},  {2, 0, 0, 4, -8, 4}, {3, 0, 2, -2, 0, 0},
        {4, 1, -4, 6, -4, 1}, {5, 1, -2, 1, 0, 0}, {6, 0, 0, 0, 0, 1},  {-1, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        CMoogLadder ladder = ladderAt(1000, c.type);
        EXPECT_EQ(ladder.mixA, c.a) << c.type;
        EXPECT_EQ(ladder.mixB, c.b) << c.type;
        EXPECT_EQ(ladder.mixC, c.c) << c.type;
        EXPECT_EQ(ladder.mixD, c.d) << c.type;
        EXPECT_EQ(ladder.mixE, c.e) << c.type;
    }
}

TEST(MoogLadder, ResonanceClamp)
{
    struct Case
    {
        double resonance, mod, k;
    };
    const Case cases[] = {{0.99, 0, 3.96}, {0.99, 0.5, 3.96}, {0.5, -1, 0.0}, {0.25, 0.25, 2.0}};
    for (const Case& c : cases)
    {
        CMoogLadder ladder;
        ladder.cutoffInput = 1000;
        ladder.setResonance(c.resonance);
        ladder.resonanceMod = c.mod;
        ladder.update();
        EXPECT_DOUBLE_EQ(ladder.resonanceK, c.k);
    }
}

TEST(MoogLadder, CutoffFromInputOffsetAndModulation)
{
    struct Case
    {
        double input, offset, mod, expected;
    };
    const Case cases[] = {
        {1000, 12, 0, 2000},      {1000, 0, 0.125, 2000}, {1000, 0, 1, 18000},
        {1000, -12, 0.125, 1000}, {0, 0, 0, 20},
    };
    for (const Case& c : cases)
    {
        CMoogLadder ladder;
        ladder.cutoffInput = c.input;
        ladder.setCutoffMod(c.offset);
        ladder.cutoffMod = c.mod;
        ladder.update();
        EXPECT_DOUBLE_EQ(ladder.cutoff, c.expected);
    }
}

TEST(MoogLadder, CutoffControlNameReachesTheFilter)
{
    CMoogLadder ladder;
    ladder.cutoffControl = 3000;
    ladder.update();
    EXPECT_EQ(ladder.cutoff, 3000);
}

TEST(MoogLadder, DcGainPerResponse)
{
    struct Case
    {
        int type;
        double dc;
    };
    // without resonance the low-passes pass DC and the band- and high-passes reject it
    const Case cases[] = {{0, 1}, {1, 1}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
    for (const Case& c : cases)
    {
        CMoogLadder ladder = ladderAt(800, c.type);
        ladder.setGainDb(-40);
        double y = 0;
        for (int i = 0; i < 20000; ++i)
            y = ladder.process(0.5);
        EXPECT_NEAR(y, 0.5 * 0.01 * c.dc, 1e-9) << c.type;
    }
}

TEST(MoogLadder, BoostAndGain)
{
    struct Case
    {
        bool on;
        double amount, gainDb, factor;
    };
    const Case cases[] = {
        {false, 1, 0, 1},
        {true, 1, 0, std::pow(10, 1.2)},
        {true, -1, 0, std::pow(10, -1.2)},
        {false, 0, 12, std::pow(10, 0.6)},
    };
    for (const Case& c : cases)
    {
        CMoogLadder plain = ladderAt(2000);
        CMoogLadder ladder = ladderAt(2000);
        ladder.boostOn = c.on;
        ladder.boostAmount = c.amount;
        ladder.setGainDb(c.gainDb);
        for (int i = 0; i < 10; ++i)
        {
            double x = std::sin(i * 0.3);
            EXPECT_NEAR(ladder.process(x), plain.process(x) * c.factor, 1e-12);
        }
    }
}

TEST(MoogLadder, ResetKeepsSettings)
{
    CMoogLadder ladder = ladderAt(1500, 3);
    ladder.setResonance(0.7);
    ladder.setGainDb(6);
    ladder.update();
    ladder.process(1.0);
    double k = ladder.resonanceK, a0 = ladder.alpha0, gain = ladder.outputGain;
    ladder.reset();
    EXPECT_EQ(ladder.stage1.z1, 0.0);
    EXPECT_EQ(ladder.stage4.z1, 0.0);
    EXPECT_EQ(ladder.resonanceK, k);
    EXPECT_EQ(ladder.alpha0, a0);
    EXPECT_EQ(ladder.outputGain, gain);
    EXPECT_EQ(ladder.mixB, 2.0);
}

TEST(MoogLadder, SampleRateOnlyThroughSetSampleRate)
{
    CMoogLadder a = ladderAt(1000);
    CMoogLadder b;
    b.setSampleRate(96000);
    b.cutoffInput = 1000;
    b.update();
    EXPECT_NE(a.stage1.alpha, b.stage1.alpha);
    EXPECT_NEAR(a.stage1.alpha, std::tan(M_PI * 1000 / 44100) / (1 + std::tan(M_PI * 1000 / 44100)), 1e-15);
}

TEST(MoogLadder, StableAtLowRatesWithFullResonance)
{
    // an 18 kHz cutoff lies above Nyquist here; the ring-out must still decay
    for (double rate : {22050.0, 32000.0, 44100.0})
    {
        CMoogLadder ladder;
        ladder.setSampleRate(rate);
        ladder.cutoffInput = 18000;
        ladder.setResonance(0.99);
        ladder.update();
        double early = 0, late = 0;
        for (int i = 0; i < 20000; ++i)
        {
            double y = std::fabs(ladder.process(i == 0 ? 1.0 : 0.0));
            ASSERT_TRUE(std::isfinite(y)) << rate;
            if (i < 1000)
                early = std::fmax(early, y);
            else if (i >= 19000)
                late = std::fmax(late, y);
        }
        EXPECT_LT(late, early) << rate;
    }
}

TEST(MoogLadder, NonFiniteModulationStaysFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double bad : {inf, -inf, nan, 1e300})
    {
        for (int type = 0; type < 6; ++type)
        {
            CMoogLadder ladder;
            ladder.filterType = type;
            ladder.cutoffInput = 1000;
            ladder.cutoffMod = bad;
            ladder.resonanceMod = bad;
            ladder.boostOn = true;
            ladder.boostAmount = bad;
            ladder.update();
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE(std::isfinite(ladder.process(std::sin(i * 0.1)))) << bad << " type " << type;
        }
    }
}

} // namespace
