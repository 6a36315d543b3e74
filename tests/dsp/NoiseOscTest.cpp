/*
 * Checks the noise generator by replaying its random draws. Each render is expected to take three
 * draws in a fixed order: white, pink-filter input, then a difference source. It blends the white
 * value, half the pink filter's output and half the first difference of the third draw, weighted
 * by colour. Reseeding before render and again before the replay makes both see the same stream.
 */
#include "dsp/NoiseOsc.h"

#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(PinkNoiseFilter, ImpulseResponse)
{
    CPinkNoiseFilter pink;
    EXPECT_NEAR(pink.process(1.0), 1.6471856, 1e-9);
    EXPECT_NEAR(pink.process(0.0), 0.9700666, 1e-7);
    EXPECT_NEAR(pink.process(0.0), 0.6584648, 1e-7);
}

double draw()
{
    // Scales a draw of 0 .. 32767 onto -1 .. 1, as the generator's draws are expected to be.
    return zarn::randomInt() / 32767.0 * 2.0 - 1.0;
}

// Replays the draws the generator makes for one sample of a noise source.
struct Draws
{
    double white, pinkInput, difference;
};

TEST(NoiseOsc, ColourBlendsFollowTheDrawOrder)
{
    struct Case
    {
        double color, colorMod;
        double pink, white, diff; // weights of 0.5 pink, white, 0.5 (d - previous d)
    };
    // Colour plus its modulation is held in 0 .. 1, so 0.8 + 0.5 acts as 1 and 0.2 - 0.4 as 0. 0.5
    // is pure white, and 0.75 mixes 0.5 white with 0.75 difference.
    const Case cases[] = {
        {0.5, 0.0, 0.0, 1.0, 0.0},   {0.0, 0.0, 1.0, 0.0, 0.0}, {0.25, 0.0, 0.5, 0.5, 0.0},
        {1.0, 0.0, 0.0, 0.0, 1.5},   {0.8, 0.5, 0.0, 0.0, 1.5}, {0.2, -0.4, 1.0, 0.0, 0.0},
        {0.75, 0.0, 0.0, 0.5, 0.75},
    };
    for (const Case& c : cases)
    {
        CNoiseOsc noise;
        noise.setColor(c.color);
        noise.colorMod = c.colorMod;
        CPinkNoiseFilter pink;
        double previous = 0.0;
        zarn::seedRandom(1234);
        double outputs[8];
        for (double& out : outputs)
            out = noise.render();
        zarn::seedRandom(1234);
        for (double out : outputs)
        {
            Draws d{draw(), draw(), draw()};
            double p = pink.process(d.pinkInput);
            double diff = 0.5 * (d.difference - previous);
            previous = d.difference;
            double expected = c.pink * 0.5 * p + c.white * d.white + c.diff * diff;
            EXPECT_NEAR(out, expected, 1e-12) << c.color << " " << c.colorMod;
        }
    }
}

TEST(NoiseOsc, LevelAndBoost)
{
    CNoiseOsc a, b;
    a.setColor(0.5);
    b.setColor(0.5);
    b.setLevelDb(-6.0);
    b.boostOn = true;
    b.boostAmount = 1.0;
    a.boostAmount = 1.0; // ignored while off
    zarn::seedRandom(99);
    double x = a.render();
    zarn::seedRandom(99);
    double y = b.render();
    // -6 dB is 10^(-0.3) and a boost of 1 adds 10^1.2; the same seed makes both render the same
    // draws.
    EXPECT_NEAR(y, x * std::pow(10.0, -6.0 / 20.0) * std::pow(10.0, 1.2), 1e-12);
}

TEST(NoiseOsc, WhiteStaysInRange)
{
    CNoiseOsc noise;
    noise.setColor(0.5);
    for (int i = 0; i < 10000; ++i)
    {
        double v = noise.render();
        ASSERT_GE(v, -1.0);
        ASSERT_LE(v, 1.0);
    }
}

TEST(NoiseOsc, NonFiniteModulationStaysFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double bad : {inf, -inf, nan})
    {
        CNoiseOsc noise;
        noise.colorMod = bad;
        noise.boostOn = true;
        noise.boostAmount = bad;
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE(std::isfinite(noise.render())) << bad;
    }
}

} // namespace
