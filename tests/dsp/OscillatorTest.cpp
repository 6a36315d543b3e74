/*
 * Checks the pitch, pulse-width and reset rules of the oscillator base class. ProbeOsc fills in
 * start, stop and render so the base update() and reset() can run alone. update() is expected to
 * sum octave, semitones, cents, pitch modulation and linear FM into a clamped frequency. It then
 * sets the phase step as frequency over sample rate.
 */
#include "dsp/Oscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct ProbeOsc : COscillator
{
    void start() override { running = true; }
    void stop() override { running = false; }
    double render(double*) override { return 0.0; }
};

TEST(Oscillator, DefaultsAfterUpdate)
{
    ProbeOsc osc;
    osc.update();
    EXPECT_EQ(osc.frequency, 440.0);
    EXPECT_EQ(osc.phaseIncrement, 440.0 / 44100.0);
    EXPECT_EQ(osc.pulseWidth, 50.0);
}

TEST(Oscillator, PitchSumAndClamp)
{
    struct Case
    {
        int octave, semitones, cents;
        double pitchMod, linearFm, expected;
    };
    // One unit of pitchMod is five octaves, 440 × 32 = 14080; an octave up makes 28160, clamped to
    // 20480. Linear FM adds Hz after the exponent, so -1000 gives -560, and the clamp is
    // symmetric.
    const Case cases[] = {
        {1, 0, 0, 0.0, 0.0, 880.0},         {0, 0, 1200, 0.0, 0.0, 880.0}, {0, 12, 0, 0.0, 0.0, 880.0},
        {0, 0, 0, 1.0, 0.0, 14080.0},       {1, 0, 0, 1.0, 0.0, 20480.0},  {0, 0, 0, 0.0, -1000.0, -560.0},
        {0, 0, 0, 0.0, -30000.0, -20480.0},
    };
    for (const Case& c : cases)
    {
        ProbeOsc osc;
        osc.octave = c.octave;
        osc.semitones = c.semitones;
        osc.cents = c.cents;
        osc.pitchMod = c.pitchMod;
        osc.linearFmHz = c.linearFm;
        osc.update();
        EXPECT_DOUBLE_EQ(osc.frequency, c.expected) << c.octave << " " << c.cents << " " << c.pitchMod;
        EXPECT_DOUBLE_EQ(osc.phaseIncrement, c.expected / 44100.0);
    }
}

TEST(Oscillator, RatioModeIgnoresPitchButNotLinearFm)
{
    ProbeOsc osc;
    osc.ratioMode = true;
    osc.setRatio(1.5);
    osc.baseFrequency = 200.0;
    osc.octave = 2;
    osc.semitones = 5;
    osc.cents = 30;
    osc.pitchMod = 0.5;
    osc.update();
    // In ratio mode the frequency is base × ratio, 200 × 1.5, and the pitch controls are ignored;
    // linear FM still adds and is clamped.
    EXPECT_DOUBLE_EQ(osc.frequency, 300.0);
    osc.linearFmHz = 50000.0;
    osc.update();
    EXPECT_EQ(osc.frequency, 20480.0);
}

TEST(Oscillator, PulseWidthLimits)
{
    struct Case
    {
        double control, mod, expected;
    };
    // The cases fit control + 48 × mod held within 2 .. 98: 50 + 12 gives 62.
    const Case cases[] = {{50, 1.0, 98}, {50, -1.0, 2}, {97, 0.1, 98}, {50, 0.25, 62}};
    for (const Case& c : cases)
    {
        ProbeOsc osc;
        osc.pulseWidthControl = c.control;
        osc.pulseWidthMod = c.mod;
        osc.update();
        EXPECT_DOUBLE_EQ(osc.pulseWidth, c.expected);
    }
}

TEST(Oscillator, SampleAndHoldShapesStayFreeRunning)
{
    for (int shape : {6, 7})
    {
        ProbeOsc osc;
        osc.waveform = shape;
        osc.update();
        EXPECT_EQ(osc.mode, 2);
        osc.waveform = 0;
        // Shapes 6 and 7 force mode 2, and switching the shape back does not restore the mode.
        osc.update();
        EXPECT_EQ(osc.mode, 2);
    }
}

TEST(Oscillator, ResetClearsModulationButKeepsSettings)
{
    ProbeOsc osc;
    osc.phase = 0.3;
    osc.amplitudeMod = 0.2;
    osc.boostOn = true;
    osc.boostAmount = 0.7;
    osc.pitchMod = 0.4;
    osc.pitchModSemitones = 3;
    osc.pitchModSemitones2 = 5;
    osc.linearFmHz = 10;
    osc.pulseWidthMod = 0.3;
    osc.sampleHoldCounter = 12;
    osc.sampleHoldValue = 0.5;
    osc.octave = 1;
    // reset() clears phase, modulation and sample-and-hold state, setting the counter to -1 and
    // the amplitude to 1. It keeps settings such as boostAmount, the second semitone field and
    // octave.
    osc.reset();
    EXPECT_EQ(osc.phase, 0.0);
    EXPECT_EQ(osc.amplitudeMod, 1.0);
    EXPECT_FALSE(osc.boostOn);
    EXPECT_EQ(osc.pitchMod, 0.0);
    EXPECT_EQ(osc.pitchModSemitones, 0.0);
    EXPECT_EQ(osc.linearFmHz, 0.0);
    EXPECT_EQ(osc.pulseWidthMod, 0.0);
    EXPECT_EQ(osc.sampleHoldCounter, -1);
    EXPECT_EQ(osc.sampleHoldValue, 0.0);
    EXPECT_EQ(osc.boostAmount, 0.7);
    EXPECT_EQ(osc.pitchModSemitones2, 5.0);
    EXPECT_EQ(osc.octave, 1);
}

TEST(Oscillator, SampleRateTakesEffectAtUpdate)
{
    ProbeOsc osc;
    osc.update();
    osc.setSampleRate(48000.0);
    EXPECT_EQ(osc.phaseIncrement, 440.0 / 44100.0);
    osc.update();
    EXPECT_EQ(osc.phaseIncrement, 440.0 / 48000.0);
}

TEST(Oscillator, NonFinitePitchInputsGiveAFiniteFrequency)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double pitchMod, linearFm, expected;
    };
    // +inf pitch clamps to the top, -inf pitch and any NaN give 0, and -inf FM clamps to the
    // bottom.
    const Case cases[] = {{inf, 0, 20480}, {-inf, 0, 0}, {nan, 0, 0}, {0, nan, 0}, {0, -inf, -20480}};
    for (const Case& c : cases)
    {
        ProbeOsc osc;
        osc.pitchMod = c.pitchMod;
        osc.linearFmHz = c.linearFm;
        osc.update();
        EXPECT_EQ(osc.frequency, c.expected);
        EXPECT_TRUE(std::isfinite(osc.phaseIncrement));
    }
}

} // namespace
