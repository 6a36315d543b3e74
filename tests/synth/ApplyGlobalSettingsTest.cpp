// Stage 9 of the update: LFO2, route amounts, delays, choruses and the master gain.
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

using zarn::synthtest::makePreparedSynth;

TEST(ApplyGlobalSettings, MasterGainFromDecibels)
{
    // One synth serves every case, so each applyAllControls call must recompute masterGain from
    // the current masterVoldB and carry nothing over from the case before.
    auto synth = makePreparedSynth();
    struct Case
    {
        double dB;
        double gain;
        double tolerance;
    };
    const Case cases[] = {
        {-9.0, 0.354813, 1e-6}, {0.0, 1.0, 0.0}, {12.0, 3.981072, 1e-6}, {-60.0, 0.001, 1e-15}};
    for (const Case& c : cases)
    {
        synth->masterVoldB = c.dB;
        synth->applyAllControls();
        EXPECT_NEAR(synth->masterGain, c.gain, c.tolerance) << c.dB << " dB";
    }
}

TEST(ApplyGlobalSettings, RouteAmountsEffectsAndLfo2)
{
    auto synth = makePreparedSynth();
    synth->mod1Amount = 0.1;
    synth->mod2Amount = -0.2;
    synth->mod3Amount = 0.3;
    synth->mod4Amount = -0.4;
    synth->mod5Amount = 1.0;
    synth->delayFeedback = 0.7;
    synth->delayDryWet = 0.25;
    synth->delayTime = 0.2;
    synth->delayHPCutoff = 300.0;
    synth->chorusDryWet = 0.6;
    synth->chorusAmount = 0.8;
    synth->chorusRate = 2.5;
    synth->LFO2RateControl = 3.5;
    synth->LFO2WaveEnum = 1;
    synth->applyAllControls();

    // The amounts are compared exactly and in mod1 to mod5 order against routes[0] to routes[4].
    // So applyAllControls copies them unchanged, and the cubing seen in
    // ConstantDrivesWithTheCubedAmount happens later, at process time.
    const double amounts[5] = {0.1, -0.2, 0.3, -0.4, 1.0};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(synth->modMatrix->routes[r].amount, amounts[r]);
    // Both stereo delays must receive identical settings from one set of controls.
    for (const CHighPassDelay* delay : {&synth->delayLeft, &synth->delayRight})
    {
        EXPECT_EQ(delay->feedback, 0.7);
        EXPECT_EQ(delay->dryWet, 0.25);
        // The delay time is given in seconds and stored in samples at the prepared synth's 44100
        // Hz, so 0.2 s becomes 8820 samples.
        EXPECT_DOUBLE_EQ(delay->delayTarget, 0.2 * 44100.0);
        EXPECT_EQ(delay->highPassCutoff, 300.0);
    }
    for (const CFourTapChorus* chorus : {&synth->chorusLeft, &synth->chorusRight})
    {
        EXPECT_EQ(chorus->mixTarget, 0.6);
        EXPECT_EQ(chorus->depthTarget, 0.8);
        EXPECT_EQ(chorus->rate, 2.5);
    }
    // The wave enum is mapped to a table number rather than used as one: enum 1 gives table 4.
    EXPECT_EQ(synth->lfo2->tableNumber, 4);
    EXPECT_EQ(synth->lfo2->baseFrequency, 3.5);
    // frequency equals baseFrequency only if the LFO's own update step ran, so a plain field
    // assignment would not pass.
    EXPECT_NEAR(synth->lfo2->frequency, 3.5, 1e-12) << "LFO2 is updated, not only set";
}

// The two synths differ only in chorusDelay. With the chorus on and fully wet, any effect it had
// would show up in the sample-by-sample comparison of the two renders.
TEST(ApplyGlobalSettings, ChorusDelayHasNoEffect)
{
    auto a = makePreparedSynth();
    auto b = makePreparedSynth();
    for (auto* synth : {a.get(), b.get()})
    {
        synth->chorusOnEnum = 1;
        synth->chorusDryWet = 1.0;
    }
    b->chorusDelay = 0.05;
    a->applyAllControls();
    b->applyAllControls();
    a->onNoteOn(0, 60, 100);
    b->onNoteOn(0, 60, 100);
    const auto outA = zarn::synthtest::render(*a, 4000);
    const auto outB = zarn::synthtest::render(*b, 4000);
    EXPECT_EQ(outA.left, outB.left);
    EXPECT_EQ(outA.right, outB.right);
}
