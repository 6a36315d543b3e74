/*
 * Checks the LFO's per-sample output against hand-traced values. Most tests use startedLfo, which
 * sets shape, mode and a frequency that moves the phase by a chosen fraction of a cycle per
 * sample, then calls update() before start(). render() is expected to return the value at the
 * current phase and then advance it. When given a pointer, render() also writes the value a
 * quarter cycle ahead. Random shapes are checked by pinning the platform seed and replaying the
 * same draws.
 */
#include "dsp/LFO.h"

#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// An LFO started in the given shape and mode, running at the given cycles per sample.
CLFO startedLfo(int waveform, int mode, double increment)
{
    CLFO lfo;
    lfo.waveform = waveform;
    lfo.mode = mode;
    // Multiplying by 44100 turns the per-sample step into Hz at the rate the test takes as
    // default; 0.25 gives 11025 Hz, a quarter cycle per sample.
    lfo.baseFrequency = increment * 44100.0;
    lfo.update();
    lfo.start();
    return lfo;
}

TEST(LFO, SineAtPhaseZeroAndAQuarterOn)
{
    CLFO lfo = startedLfo(0, 0, 0.25);
    double q = 0.0;
    // Phase 0 renders sin(0), and the quadrature reads a quarter cycle ahead at the sine's peak;
    // the phase then moves to 0.25 for the next call.
    double m = lfo.render(&q);
    EXPECT_NEAR(m, 0.0, 2e-7);
    EXPECT_NEAR(q, 1.00000001, 1e-8);
    EXPECT_NEAR(lfo.render(&q), 1.0, 1e-7);
}

TEST(LFO, SineApproximationStaysNearSine)
{
    double worst = 0.0;
    for (int i = 0; i <= 1000; ++i)
    {
        double x = i / 1000.0;
        worst = std::fmax(worst, std::fabs(CLFO::sineApprox(x) - std::sin(2 * M_PI * x)));
    }
    // Bounds the worst error over one cycle sampled at 1001 points, and requires an exact zero at
    // the half cycle.
    EXPECT_LT(worst, 0.0012);
    EXPECT_NEAR(CLFO::sineApprox(0.5), 0.0, 1e-15);
}

TEST(LFO, ShapeSequences)
{
    struct Case
    {
        int waveform, mode;
        std::vector<double> main, quad;
        bool runningAfter;
    };
    // With a quarter-cycle step, each mode 0 quad entry equals the next main entry. In mode 1 the
    // swing is halved, and after one cycle both outputs hold 0 and running clears. Shape 9 renders
    // 0 yet keeps running.
    const Case cases[] = {
        {1, 0, {-1, -0.5, 0, 0.5, -1}, {-0.5, 0, 0.5, -1, -0.5}, true},
        {1, 1, {-1, -0.75, -0.5, -0.25, 0, 0}, {-0.75, -0.5, -0.25, -1, 0, 0}, false},
        {2, 0, {1, 0.5, 0, -0.5, 1}, {0.5, 0, -0.5, 1, 0.5}, true},
        {3, 0, {1, 0, -1, 0, 1}, {0, -1, 0, 1, 0}, true},
        {3, 1, {1, 0.5, 0, 0.5, 0}, {0.5, 0, 0.5, 1, 0}, false},
        {4, 0, {1, 1, 1, -1, 1}, {1, 1, -1, 1, 1}, true},
        {9, 0, {0, 0, 0}, {0, 0, 0}, true},
    };
    for (const Case& c : cases)
    {
        CLFO lfo = startedLfo(c.waveform, c.mode, 0.25);
        for (std::size_t i = 0; i < c.main.size(); ++i)
        {
            double q = 99.0;
            EXPECT_DOUBLE_EQ(lfo.render(&q), c.main[i])
                << "shape " << c.waveform << " mode " << c.mode << " i " << i;
            EXPECT_DOUBLE_EQ(q, c.quad[i]) << "shape " << c.waveform << " mode " << c.mode << " i " << i;
        }
        EXPECT_EQ(lfo.running, c.runningAfter);
    }
}

TEST(LFO, SquareEdgeAndDecayValues)
{
    // A zero step keeps the phase where the test puts it, so each render reads exactly that phase;
    // the square is high up to and including 0.5.
    CLFO lfo = startedLfo(4, 0, 0.0);
    lfo.phase = 0.5;
    EXPECT_EQ(lfo.render(nullptr), 1.0);
    lfo.phase = 0.5000001;
    EXPECT_EQ(lfo.render(nullptr), -1.0);

    CLFO decay = startedLfo(5, 0, 0.0);
    decay.phase = 0.00398107;
    EXPECT_EQ(decay.render(nullptr), 1.0);
    decay.phase = 0.1;
    EXPECT_NEAR(decay.render(nullptr), 0.4166666666666667, 1e-15);
}

TEST(LFO, SampleAndHoldRedrawsEveryPeriod)
{
    // 441 Hz at 44100 is 0.01 cycles per sample, so a new value is drawn every 100 renders, giving
    // changes at 100, 200 and 300.
    zarn::pinRandomSeed(7);
    CLFO lfo;
    lfo.waveform = 6;
    lfo.baseFrequency = 441.0;
    lfo.update();
    lfo.start();
    std::vector<int> changes;
    double last = lfo.render(nullptr);
    for (int i = 1; i < 450; ++i)
    {
        double v = lfo.render(nullptr);
        if (v != last)
            changes.push_back(i);
        last = v;
    }
    zarn::unpinRandomSeed();
    ASSERT_GE(changes.size(), 3u);
    EXPECT_EQ(changes[0], 100);
    EXPECT_EQ(changes[1], 200);
    EXPECT_EQ(changes[2], 300);
}

// Only the draw and the stored value are single precision; the scaling between them runs
// in double (in float it lands one float step off for about half of all draws).
TEST(LFO, RandomHoldScalesTheDrawInDouble)
{
    zarn::pinRandomSeed(11);
    CLFO lfo;
    lfo.waveform = 6;
    lfo.sampleRate = 4.0;
    lfo.baseFrequency = 4.0; // a new value every sample
    lfo.update();
    lfo.start(); // reseeds from the pinned seed and draws the shift register
    std::vector<double> held;
    for (int i = 0; i < 8; ++i)
        held.push_back(lfo.render(nullptr));
    zarn::unpinRandomSeed();

    // Replays the pinned stream: the first draw went to the shift register, and each render at one
    // cycle per sample takes the next.
    zarn::seedRandom(11);
    zarn::randomInt(); // the shift register's seed
    for (int i = 0; i < 8; ++i)
    {
        float r = static_cast<float>(zarn::randomInt());
        float expected = static_cast<float>(r / 32767.0 * 2.0 - 1.0);
        EXPECT_EQ(held[i], static_cast<double>(expected)) << "draw " << i;
    }

    EXPECT_EQ(static_cast<float>(16.0f / 32767.0 * 2.0 - 1.0), -0.999023378f);
}

TEST(LFO, ShiftRegisterStepsAndZeroRegister)
{
    CLFO lfo;
    lfo.waveform = 7;
    lfo.update();
    lfo.start();
    lfo.lfsrRegister = 0b11; // bits 0 and 1: feedback 0
    lfo.render(nullptr);
    // One step leaves 1, and the held value is 1/268435456 - 1 computed in float before widening.
    EXPECT_EQ(lfo.lfsrRegister, 1u);
    EXPECT_EQ(lfo.sampleHoldValue, static_cast<double>(1.0f / 268435456.0f - 1.0f));

    CLFO stuck;
    stuck.waveform = 7;
    stuck.update();
    stuck.start();
    stuck.lfsrRegister = 0;
    // An all-zero register renders -1.
    EXPECT_EQ(stuck.render(nullptr), -1.0);
}

TEST(LFO, StoppedLfoIsSilentAndKeepsPhase)
{
    CLFO lfo = startedLfo(0, 0, 0.1);
    lfo.render(nullptr);
    // After one render the phase is 0.1. stop() makes render return 0, write 0 to the quadrature
    // and leave the phase unmoved.
    lfo.stop();
    double q = 3.0;
    EXPECT_EQ(lfo.render(&q), 0.0);
    EXPECT_EQ(q, 0.0);
    EXPECT_DOUBLE_EQ(lfo.phase, 0.1);
}

TEST(LFO, NegativeIncrementWrapsAtZero)
{
    CLFO lfo = startedLfo(1, 0, -0.25);
    EXPECT_EQ(lfo.render(nullptr), 1.0); // phase 0 wraps to 1 at once
    EXPECT_EQ(lfo.render(nullptr), 0.5); // 0.75
    EXPECT_EQ(lfo.render(nullptr), 0.0); // 0.5
    EXPECT_EQ(lfo.render(nullptr), -0.5);
    EXPECT_EQ(lfo.render(nullptr), 1.0); // 0 wraps to 1 again
}

TEST(LFO, IncrementAboveOneCycleKeepsPhaseInRange)
{
    CLFO lfo;
    // 20000 Hz at 8000 is 2.5 cycles per sample; the phase must still wrap into range so the
    // output stays within one.
    lfo.setSampleRate(8000.0);
    lfo.baseFrequency = 20000.0;
    lfo.update();
    lfo.start();
    for (int i = 0; i < 100; ++i)
    {
        double v = lfo.render(nullptr);
        ASSERT_LE(std::fabs(v), 1.0001);
    }
}

} // namespace
