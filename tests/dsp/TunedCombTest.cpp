/*
 * Exercises CTunedComb's period and delay-target arithmetic, its per-sample delay glide, feedback
 * sign and clamp, soft limiting of loud echoes, ring reads at the extreme delays, reset, and
 * robustness to non-finite input, plus CDcBlocker's decay. Each test builds a fresh comb, sets
 * fields directly or through setters, runs process a known number of samples and checks
 * hand-derived numbers. Where output passes the blocker, the expectation is a separate CDcBlocker
 * fed the signal expected before it. settledComb copies delayTarget into delaySmoothed so echoes
 * land on whole samples from the first one.
 */
#include "dsp/TunedComb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

TEST(TunedComb, PeriodFromFrequency)
{
    struct Case
    {
        double rate, hz, period;
    };
    const Case cases[] = {
        {44100, 1000, 44.1}, {44100, 5, 4410}, {44100, 10, 4410}, {96000, 1000, 96}, {48000, 0, 4410}};
    for (const Case& c : cases)
    {
        CTunedComb comb;
        comb.setSampleRate(c.rate);
        comb.setFrequency(c.hz);
        EXPECT_DOUBLE_EQ(comb.period, c.period) << c.rate << " " << c.hz;
    }
}

TEST(TunedComb, UsableBeforeSampleRateIsSet)
{
    CTunedComb comb;
    comb.setFrequency(441);
    // 441 Hz giving 100 samples shows the comb starts at 44.1 kHz.
    EXPECT_DOUBLE_EQ(comb.period, 100.0);
}

TEST(TunedComb, DelayTargetFromPitch)
{
    struct Case
    {
        double hz, pitchMod, semitones, target;
    };
    // +12 semitones halves the delay (44.1 to 22.05); pitchMod 0.125 counts as +12 semitones,
    // cancelling -12; 11.025 Hz lowered an octave would be 8000 samples and hits the cap.
    const Case cases[] = {
        {1000, 0, 12, 22.05},     {1000, 0, 0, 44.1},      {11.025, 0, -12, 4410},
        {1000, 0.125, -12, 44.1}, {1000, 0.125, 0, 22.05},
    };
    for (const Case& c : cases)
    {
        CTunedComb comb;
        comb.setFrequency(c.hz);
        comb.pitchMod = c.pitchMod;
        comb.setPitchOffset(c.semitones);
        EXPECT_DOUBLE_EQ(comb.delayTarget, c.target);
    }
}

TEST(TunedComb, DelayGlidesByAThousandth)
{
    CTunedComb comb;
    comb.setFrequency(441);
    comb.setPitchOffset(0);
    // delaySmoothed starts at 0 and moves a thousandth of the way to 100, giving 0.1; the next
    // step leaves 99.9 * 0.999 to go.
    comb.process(0);
    EXPECT_NEAR(comb.delaySmoothed, 0.1, 1e-12);
    comb.process(0);
    EXPECT_NEAR(comb.delaySmoothed, 100 - 99.9 * 0.999, 1e-12);
}

// A comb whose delay has settled on exactly the given number of samples.
CTunedComb settledComb(double delay, double feedback, int sign)
{
    CTunedComb comb;
    comb.setFrequency(44100 / delay);
    comb.setPitchOffset(0);
    comb.delaySmoothed = comb.delayTarget;
    comb.setFeedback(feedback);
    comb.setFeedbackSign(sign);
    return comb;
}

TEST(TunedComb, ImpulseWithoutFeedbackIsDryPlusOneEcho)
{
    CTunedComb comb = settledComb(10, 0, 1);
    CDcBlocker reference;
    for (int i = 0; i < 40; ++i)
    {
        double x = (i == 0) ? 1.0 : 0.0;
        double delayed = (i == 10) ? 1.0 : 0.0;
        // With no feedback the comb mixes half the dry input and half the 10-sample echo before
        // its blocker.
        ASSERT_DOUBLE_EQ(comb.process(x), reference.process(0.5 * x + 0.5 * delayed)) << i;
    }
}

TEST(TunedComb, FeedbackSignAndClamp)
{
    struct Case
    {
        double feedback, mod;
        int sign;
        double loop; // gain on each pass
    };
    // The loop gain is the sum feedback + mod clamped to 0..1, times the sign: 0.8 + 0.5 clamps to
    // 1, 0.2 - 0.5 to 0.
    const Case cases[] = {{0.5, 0, 1, 0.5}, {0.5, 0, -1, -0.5}, {0.8, 0.5, 1, 1.0}, {0.2, -0.5, 1, 0.0}};
    for (const Case& c : cases)
    {
        CTunedComb comb = settledComb(10, c.feedback, c.sign);
        comb.feedbackMod = c.mod;
        comb.process(1.0);
        for (int i = 1; i < 10; ++i)
            comb.process(0.0);
        // The impulse went into slot 0, so slot 10 is still empty after ten samples.
        EXPECT_DOUBLE_EQ(comb.ring[10], 0.0);
        comb.process(0.0); // reads the impulse, writes it back times the loop gain
        EXPECT_DOUBLE_EQ(comb.ring[10], c.loop) << c.feedback << " " << c.mod;
    }
}

// An impulse every period at loop gain 1, either sign (alternating impulses for the negative
// loop, so that both build up): echoes up to the bend come back exactly; louder ones lose on
// each pass, so the loop settles below its ceiling.
TEST(TunedComb, LoudEchoesSettleBelowTheCeiling)
{
    for (int sign : {1, -1})
    {
        CTunedComb comb = settledComb(10, 1.0, sign);
        double loop = 0.0; // what the loop holds, by its own arithmetic while below the bend
        double highest = 0.0;
        for (int period = 0; period < 2000; ++period)
        {
            const double impulse = (sign < 0 && period % 2 == 1) ? -1.0 : 1.0;
            for (int i = 0; i < 10; ++i)
                comb.process(i == 0 ? impulse : 0.0);
            // The slot written ten samples ago, holding this period's impulse plus what came round
            // the loop.
            const double held =
                comb.ring[(comb.writeIndex + CTunedComb::kRingSize - 10) % CTunedComb::kRingSize];
            // For the negative loop the alternating impulse adds to the flipped loop, so it grows
            // 1, -2, 3, ...
            loop = sign * loop + impulse;
            if (std::fabs(loop) <= CTunedComb::kSoftFrom)
            {
                ASSERT_EQ(held, loop) << sign << " " << period;
            }
            highest = std::max(highest, std::fabs(held));
        }
        // The extra 1.0 leaves room for the impulse on top of a loop at its ceiling.
        EXPECT_LT(highest, CTunedComb::kSoftCeiling + 1.0) << sign;
    }
}

TEST(TunedComb, ZeroAndFullDelaysReadTheSlotAboutToBeWritten)
{
    CTunedComb comb;
    for (int i = 0; i < CTunedComb::kRingSize; ++i)
        comb.ring[i] = i;
    comb.writeIndex = 20;
    // A 4410-sample delay and a zero delay both read slot 20, the one about to be written; dryWet
    // 1 passes only the wet signal.
    comb.delaySmoothed = comb.delayTarget = 4410;
    comb.dryWet = 1.0;
    CDcBlocker reference;
    EXPECT_DOUBLE_EQ(comb.process(0), reference.process(20));

    comb.writeIndex = 20;
    // The first process overwrote slot 20, so it is set back.
    comb.ring[20] = 20;
    comb.delaySmoothed = comb.delayTarget = 0.25; // integer part 0
    EXPECT_DOUBLE_EQ(comb.process(0), reference.process(0.75 * 20 + 0.25 * 19));
}

TEST(TunedComb, ResetClearsRingButKeepsPosition)
{
    CTunedComb comb = settledComb(20, 0.5, 1);
    for (int i = 0; i < 37; ++i)
        comb.process(1.0);
    comb.reset();
    EXPECT_EQ(comb.writeIndex, 37);
    EXPECT_DOUBLE_EQ(comb.delaySmoothed, 20.0);
    EXPECT_EQ(comb.dcBlocker.lastOutput, 0.0);
    for (double v : comb.ring)
        ASSERT_EQ(v, 0.0);
}

TEST(DcBlocker, DecaysConstantInputAndIsSilentAfterReset)
{
    CDcBlocker blocker;
    double y0 = blocker.process(1.0);
    EXPECT_EQ(y0, 1.0);
    EXPECT_DOUBLE_EQ(blocker.process(1.0), 0.995);
    EXPECT_DOUBLE_EQ(blocker.process(1.0), 0.995 * 0.995);
    blocker.reset();
    EXPECT_EQ(blocker.process(0.0), 0.0);
}

TEST(TunedComb, ExtremeModulationStaysInsideTheRing)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Bad values reach frequency, both modulations and boost, and setPitchOffset runs every sample
    // so the target is recomputed from them each time.
    for (double bad : {inf, -inf, nan, 1e300, -1e300})
    {
        CTunedComb comb;
        comb.setFrequency(bad);
        comb.setFeedback(0.9);
        comb.pitchMod = bad;
        comb.feedbackMod = bad;
        comb.boostOn = true;
        comb.boostAmount = bad;
        for (int i = 0; i < 5000; ++i)
        {
            comb.setPitchOffset(bad);
            ASSERT_TRUE(std::isfinite(comb.process(std::sin(i * 0.05)))) << bad;
        }
    }
}

} // namespace
