/*
 * Checks CLevelDetector, an envelope follower whose process takes a sample and returns a reading
 * clamped to 0 .. 1. configure takes the sample rate, attack and release times in milliseconds, an
 * analog or digital time constant, a detection mode and a decibel flag. It computes both
 * coefficients and clears the envelope; reset clears only the envelope. Cases cover coefficient
 * values, the step response they give, each mode with and without the decibel scale, and tiny,
 * non-finite and out-of-range input.
 */
#include "editor/LevelDetector.h"

#include <gtest/gtest.h>

#include <limits>

using zarn::CLevelDetector;

TEST(LevelDetector, UnconfiguredFollowsItsInputAtOnce)
{
    CLevelDetector a;
    EXPECT_EQ(a.sampleRate, 44100.0f);
    // Before configure, the rate is 44100 and the output follows the input's magnitude at once,
    // clamped to 1.
    EXPECT_EQ(a.process(2.0f), 1.0f);
    CLevelDetector b;
    EXPECT_EQ(b.process(-0.25f), 0.25f);
}

TEST(LevelDetector, CoefficientsFromRateTimeAndConstant)
{
    struct Case
    {
        float rate, attack, release;
        bool analog;
        float attackCoefficient, releaseCoefficient;
    };
    // Digital coefficients fit 0.01^(1000 / (rate × time)). 10 ms at 44100 is 441 samples, and
    // 0.01^(1/441) ≈ 0.98961. A time of 0 gives a coefficient of 0.
    const Case cases[] = {
        {20.0f, 1000.0f, 1000.0f, false, 0.7943282f, 0.7943282f},
        {20.0f, 1000.0f, 1000.0f, true, 0.9511156f, 0.9511156f},
        {44100.0f, 10.0f, 100.0f, false, 0.98961174f, 0.99895626f},
        {44100.0f, 10.0f, 100.0f, true, 0.9977296f, 0.9997727f},
        {44100.0f, 0.0f, 100.0f, false, 0.0f, 0.99895626f},
    };
    for (const Case& c : cases)
    {
        CLevelDetector d;
        d.configure(c.rate, c.attack, c.release, c.analog, 0, false);
        EXPECT_FLOAT_EQ(d.attackCoefficient, c.attackCoefficient) << c.rate << " " << c.attack;
        EXPECT_FLOAT_EQ(d.releaseCoefficient, c.releaseCoefficient) << c.rate << " " << c.release;
    }
}

TEST(LevelDetector, StepResponseReachesTheConstantsShare)
{
    for (const bool analog : {false, true})
    {
        CLevelDetector d;
        d.configure(20.0f, 1000.0f, 1000.0f, analog, 0, false);
        float out = 0.0f;
        for (int i = 0; i < 20; ++i)
            out = d.process(1.0f);
        // After rate × time / 1000 = 20 samples, a unit step reaches 0.99 with the digital
        // constant and about 0.633 with the analog one.
        EXPECT_NEAR(out, analog ? 0.633 : 0.99, 5e-4) << analog;
    }
}

TEST(LevelDetector, ModesAndDecibelScale)
{
    struct Case
    {
        int mode;
        bool log;
        float envelope, reading;
    };
    // With zero times the envelope takes the input at once. Mode 2 keeps the square 0.25 and reads
    // its root 0.5, mode 1 reads the square, and mode 0 reads the magnitude; 3 and −1 act as 0.
    // The decibel scale maps a 60 dB span to 0 .. 1: 0.5 is −6.02 dB, so (60 − 6.02) / 60 ≈
    // 0.8997.
    const Case cases[] = {
        {2, false, 0.25f, 0.5f},      {2, true, 0.25f, 0.8996567f}, {1, false, 0.25f, 0.25f},
        {1, true, 0.25f, 0.7993134f}, {0, false, 0.5f, 0.5f},       {0, true, 0.5f, 0.8996567f},
        {3, false, 0.5f, 0.5f},       {-1, false, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        CLevelDetector d;
        d.configure(44100.0f, 0.0f, 0.0f, false, c.mode, c.log);
        const float reading = d.process(0.5f);
        EXPECT_FLOAT_EQ(d.envelope, c.envelope) << c.mode << c.log;
        EXPECT_FLOAT_EQ(reading, c.reading) << c.mode << c.log;
    }
}

TEST(LevelDetector, DecibelFloorNeverGoesNegative)
{
    for (const float input : {0.0f, 0.001f, 0.0001f, 1.0f})
    {
        CLevelDetector d;
        d.configure(44100.0f, 0.0f, 0.0f, false, 0, true);
        // 0.001, which is −60 dB, is the floor and reads 0, as does anything below it; 0.1 is −20
        // dB, giving 40 / 60.
        EXPECT_EQ(d.process(input), input == 1.0f ? 1.0f : 0.0f) << input;
    }
    CLevelDetector tenth;
    tenth.configure(44100.0f, 0.0f, 0.0f, false, 0, true);
    EXPECT_FLOAT_EQ(tenth.process(0.1f), 0.6666667f);
}

TEST(LevelDetector, ResetAndConfigureClearOnlyTheEnvelope)
{
    CLevelDetector d;
    d.configure(20.0f, 1000.0f, 500.0f, true, 2, false);
    const float attack = d.attackCoefficient;
    d.process(1.0f);
    EXPECT_GT(d.envelope, 0.0f);
    d.reset();
    EXPECT_EQ(d.envelope, 0.0f);
    EXPECT_EQ(d.attackCoefficient, attack);
    d.process(1.0f);
    // configure clears the envelope too, even with unchanged settings.
    d.configure(20.0f, 1000.0f, 500.0f, true, 2, false);
    EXPECT_EQ(d.envelope, 0.0f);
}

TEST(LevelDetector, TinyNaNAndInfiniteStepsStayInRange)
{
    CLevelDetector tiny;
    // An input of 1e-39, below the normal float range, leaves an envelope of exactly 0.
    EXPECT_EQ(tiny.process(1e-39f), 0.0f);
    EXPECT_EQ(tiny.envelope, 0.0f);
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 3e30f})
    {
        CLevelDetector d;
        d.configure(20.0f, 10.0f, 500.0f, true, 1, false);
        // NaN, infinite and huge inputs all leave the envelope and the reading at the clamp of 1.
        EXPECT_EQ(d.process(bad), 1.0f) << bad;
        EXPECT_EQ(d.envelope, 1.0f);
    }
    CLevelDetector negative; // a negative time gives a coefficient above 1; the clamp still holds
    negative.configure(20.0f, -1000.0f, -1000.0f, false, 0, false);
    for (int i = 0; i < 50; ++i)
    {
        const float r = negative.process(i % 2 ? 1.0f : 0.0f);
        ASSERT_GE(r, 0.0f);
        ASSERT_LE(r, 1.0f);
    }
}
