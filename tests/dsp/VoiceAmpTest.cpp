/*
 * Checks CVoiceAmp, which turns one mono sample into a left and a right sample. It covers velocity
 * gain over a set decibel range, a pan law with clamped modulation, a gain that glides toward its
 * target over calls to process, decibel gain modulation, and finite output under non-finite
 * modulation. Each case builds a fresh amp and feeds it 1.0 (or 2.0), so the returned left sample
 * and the right sample written back are the gains themselves.
 */
#include "dsp/VoiceAmp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

double db(double gain)
{
    return 20 * std::log10(gain);
}

TEST(VoiceAmp, VelocityGain)
{
    struct Case
    {
        double range;
        int velocity;
        double expectedDb;
    };
    // Every case fits range × (velocity − 96) / 128 dB. At range 24, velocity 127 gives 24 × 31 /
    // 128 = 5.8125 and velocity 0 gives −18. Range 0 gives 0 dB at any velocity.
    const Case cases[] = {{24, 96, 0},  {24, 127, 5.8125}, {24, 64, -6},
                          {24, 0, -18}, {0, 10, 0},        {12, 96, 0}};
    for (const Case& c : cases)
    {
        CVoiceAmp amp;
        amp.setVelocityRangeDb(c.range);
        amp.setVelocity(c.velocity);
        double right = 0;
        double left = amp.process(1.0, right);
        EXPECT_NEAR(db(left), c.expectedDb, 1e-9) << c.range << " " << c.velocity;
        EXPECT_EQ(left, right);
    }
}

TEST(VoiceAmp, PanLawAndModulationClamp)
{
    struct Case
    {
        double pan, panMod, left, right;
    };
    // The cases fit left = 1 − p and right = 1 + p, with p = pan + panMod held to −1 .. 1. So 1 +
    // 0.5 clamps to 1, giving 0 and 2, and 0 − 2 clamps to −1, giving 2 and 0.
    const Case cases[] = {{0, 0, 1, 1}, {1, 0.5, 0, 2}, {0, -2, 2, 0}, {0.5, 0, 0.5, 1.5}};
    for (const Case& c : cases)
    {
        CVoiceAmp amp;
        amp.pan = amp.panTarget = c.pan;
        amp.panMod = c.panMod;
        double right = 0;
        EXPECT_DOUBLE_EQ(amp.process(1.0, right), c.left);
        EXPECT_DOUBLE_EQ(right, c.right);
        // The clamp acts on the value used for this sample only; pan keeps what was set.
        EXPECT_EQ(amp.pan, c.pan);
    }
}

TEST(VoiceAmp, GainGlidesByNineTenths)
{
    CVoiceAmp amp;
    amp.setGainDb(-20);
    double right;
    int n = 0;
    while (std::fabs(amp.gain - 0.1) >= 0.1 * 0.9)
    {
        amp.process(1.0, right);
        ++n;
    }
    // 22 fits a distance of 0.9 that keeps nine tenths of itself per call: 0.9 × 0.9^21 ≈ 0.0985
    // still misses the 0.09 bound, while 0.9 × 0.9^22 ≈ 0.089 meets it.
    EXPECT_EQ(n, 22);
}

TEST(VoiceAmp, GainModulation)
{
    struct Case
    {
        bool on;
        double mod, factor;
    };
    // A modulation of ±1 scales by 10^±1.65, that is ±33 dB. With gainModOn false the modulation
    // has no effect.
    const Case cases[] = {
        {false, 1, 1}, {true, 1, std::pow(10, 1.65)}, {true, -1, std::pow(10, -1.65)}, {true, 0, 1}};
    for (const Case& c : cases)
    {
        CVoiceAmp amp;
        amp.gainModOn = c.on;
        amp.gainMod = c.mod;
        double right = 0;
        EXPECT_NEAR(amp.process(1.0, right), c.factor, 1e-9 * c.factor);
    }
}

TEST(VoiceAmp, RangeChangeMidNoteActsThroughTheNormaliser)
{
    CVoiceAmp amp;
    amp.setVelocity(127);
    amp.setVelocityRangeDb(24);
    double right = 0;
    // Velocity set before the range gives −18 dB here, where the first test gives 5.8125 dB for
    // range 24 set before velocity 127.
    EXPECT_NEAR(db(amp.process(1.0, right)), -18, 1e-9);
}

TEST(VoiceAmp, PointerFormWritesTheRightSample)
{
    CVoiceAmp amp;
    amp.pan = amp.panTarget = 0.5;
    double right = 0;
    double left = amp.process(2.0, &right);
    EXPECT_DOUBLE_EQ(left, 1.0);
    // Pan 0.5 with input 2 doubles the 0.5 and 1.5 gains of the pan-law test.
    EXPECT_DOUBLE_EQ(right, 3.0);
}

TEST(VoiceAmp, NonFiniteModulationStaysFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double bad : {inf, -inf, nan})
    {
        CVoiceAmp amp;
        amp.gainModOn = true;
        amp.gainMod = bad;
        amp.panMod = bad;
        double right = 0;
        EXPECT_TRUE(std::isfinite(amp.process(0.5, right))) << bad;
        EXPECT_TRUE(std::isfinite(right)) << bad;
    }
}

} // namespace
