/*
 * Checks the one-pole filter's cutoff arithmetic and its response. update() turns the cutoff
 * control plus a semitone offset into a clamped cutoff and an alpha coefficient. process() runs
 * low-pass, high-pass or pass-through on the single state z1. Coefficients change only on
 * update(), never on reset() or setSampleRate().
 */
#include "dsp/VAOnePoleFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Filter, CutoffModulationAndClamp)
{
    struct Case
    {
        double control, semitones, expected;
    };
    // The cutoff is the control times 2^(semitones/12), held between 20 Hz and 18 kHz. For
    // example, 1000 at +60 gives 32000, clamped to 18000; at -60 it gives 1000 / 32 = 31.25; a
    // control of 10 is raised to 20.
    const Case cases[] = {
        {1000, 0, 1000}, {1000, 60, 18000}, {1000, -60, 31.25}, {10, 0, 20}, {1000, 12, 2000},
    };
    for (const Case& c : cases)
    {
        CVAOnePoleFilter f;
        f.cutoffControl = c.control;
        f.cutoffModSemitones = c.semitones;
        f.update();
        EXPECT_DOUBLE_EQ(f.cutoff, c.expected) << c.control << " " << c.semitones;
    }
}

TEST(Filter, CutoffStaysBelowNyquistAtLowRates)
{
    struct Case
    {
        double rate, expected;
    };
    // at 44.1 kHz and above the 18 kHz bound holds alone
    const Case cases[] = {{44100, 18000}, {96000, 18000}, {32000, 14400}, {22050, 9922.5}};
    for (const Case& c : cases)
    {
        CVAOnePoleFilter f;
        f.setSampleRate(c.rate);
        f.cutoffControl = 18000;
        f.update();
        EXPECT_DOUBLE_EQ(f.cutoff, c.expected) << c.rate;
        EXPECT_GT(f.alpha, 0.0);
        EXPECT_LT(f.alpha, 1.0);
    }
}

TEST(Filter, QuarterRateCutoffGivesHalfAlpha)
{
    CVAOnePoleFilter f;
    // Before any update() call, alpha is 1.
    EXPECT_EQ(f.alpha, 1.0);
    // 11025 Hz is a quarter of 44100 Hz, the rate the 3 dB test also assumes for a filter left at
    // its default; at that cutoff alpha comes out at one half.
    f.cutoffControl = 11025;
    f.update();
    EXPECT_NEAR(f.alpha, 0.5, 1e-15);
}

TEST(Filter, LowPassAndHighPassSettle)
{
    CVAOnePoleFilter lp, hp;
    hp.filterType = 1;
    for (CVAOnePoleFilter* f : {&lp, &hp})
    {
        f->cutoffControl = 500;
        f->update();
    }
    double l = 0, h = 0;
    // After 20000 frames of a constant 0.7 at a 500 Hz cutoff, the low-pass has reached the input
    // and the high-pass has decayed to 0.
    for (int i = 0; i < 20000; ++i)
    {
        l = lp.process(0.7);
        h = hp.process(0.7);
    }
    EXPECT_NEAR(l, 0.7, 1e-12);
    EXPECT_NEAR(h, 0.0, 1e-12);
}

TEST(Filter, LowPassIsThreeDbDownAtCutoff)
{
    const double fs = 44100, fc = 1000;
    CVAOnePoleFilter f;
    f.cutoffControl = fc;
    f.update();
    double peak = 0;
    for (int i = 0; i < 44100; ++i)
    {
        double y = f.process(std::sin(2 * M_PI * fc * i / fs));
        // Only the second half-second is measured, so the start-up transient is excluded; at its
        // cutoff a one-pole low-pass sits 3.01 dB down.
        if (i > 22050)
            peak = std::fmax(peak, std::fabs(y));
    }
    EXPECT_NEAR(20 * std::log10(peak), -3.01, 0.05);
}

TEST(Filter, PassThroughTypeStillRunsTheState)
{
    CVAOnePoleFilter f, reference;
    f.cutoffControl = reference.cutoffControl = 2000;
    f.update();
    reference.update();
    // Type 2 returns the input unchanged but still advances z1, so switching back to low-pass
    // continues exactly like the reference that never stopped filtering.
    f.filterType = 2;
    for (double x : {1.0, 0.5, -0.25})
    {
        EXPECT_EQ(f.process(x), x);
        reference.process(x);
    }
    EXPECT_EQ(f.z1, reference.z1);
    f.filterType = 0;
    EXPECT_EQ(f.process(0.3), reference.process(0.3));
}

TEST(Filter, ResetAndSampleRateKeepCoefficients)
{
    CVAOnePoleFilter f;
    f.cutoffControl = 3000;
    f.update();
    // beta is set by hand only to show that reset() keeps it.
    f.beta = 0.4;
    f.process(1.0);
    double alpha = f.alpha;
    f.reset();
    EXPECT_EQ(f.z1, 0.0);
    EXPECT_EQ(f.alpha, alpha);
    EXPECT_EQ(f.beta, 0.4);
    // setSampleRate() alone leaves alpha as it was. Only the next update() recomputes it, and at
    // 96 kHz the same cutoff gives a smaller alpha.
    f.setSampleRate(96000);
    EXPECT_EQ(f.alpha, alpha);
    f.update();
    EXPECT_LT(f.alpha, alpha);
}

} // namespace
