// The per-frame render: pitch, silence, the start-up counter, the output-frame rules,
// glide, voice lifetime and runaway protection.
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using zarn::synthtest::fundamentalHz;
using zarn::synthtest::makePreparedSynth;
using zarn::synthtest::peak;
using zarn::synthtest::render;

TEST(Render, FundamentalMatchesTheNote)
{
    struct Case
    {
        int note;
        double hz;
        int rate;
    };
    const Case cases[] = {{69, 440.0, 44100}, {57, 220.0, 44100}, {69, 440.0, 96000}, {57, 220.0, 48000}};
    for (const Case& c : cases)
    {
        auto synth = makePreparedSynth(c.rate);
        synth->onNoteOn(0, c.note, 100);
        const auto out = render(*synth, c.rate / 2);
        ASSERT_GT(peak(out.left, c.rate / 10), 0.01) << c.note;
        EXPECT_NEAR(fundamentalHz(out.left, c.rate / 10, c.rate), c.hz, c.hz * 0.002)
            << "note " << c.note << " at " << c.rate;
    }
}

TEST(Render, SilenceWhenNothingPlays)
{
    auto synth = makePreparedSynth();
    const auto out = render(*synth, 4096);
    EXPECT_EQ(peak(out.left), 0.0);
    EXPECT_EQ(peak(out.right), 0.0);
}

TEST(Render, ReleasedNoteFallsSilentAndItsVoiceIdle)
{
    auto synth = makePreparedSynth();
    synth->onNoteOn(0, 60, 100);
    render(*synth, 4410);
    synth->onNoteOff(0, 60, 0, false);
    render(*synth, 44100);
    EXPECT_FALSE(synth->voices[11].isActive());
    const auto out = render(*synth, 1024);
    EXPECT_EQ(peak(out.left), 0.0);
    EXPECT_EQ(synth->ampEnvOut[11], 0.0);
    EXPECT_EQ(synth->filterEnvOut[11], 0.0);
}

TEST(Render, AudioRunningAfter88200Frames)
{
    auto synth = makePreparedSynth();
    render(*synth, 88200);
    EXPECT_FALSE(synth->audioRunning);
    EXPECT_EQ(synth->frameCounter, 88200);
    render(*synth, 1);
    EXPECT_TRUE(synth->audioRunning);
    render(*synth, 100);
    EXPECT_EQ(synth->frameCounter, 88201);
    // A new preparation does not restart the count.
    synth->prepareForAudio();
    EXPECT_TRUE(synth->audioRunning);
}

TEST(Render, OutputFrameChannelRules)
{
    struct Case
    {
        uint32_t inChannels;
        uint32_t outChannels;
        bool writesRight;
    };
    const Case cases[] = {{2, 2, true}, {1, 2, true}, {0, 2, false}, {3, 2, false}, {2, 1, false}};
    for (const Case& c : cases)
    {
        auto synth = makePreparedSynth();
        synth->onNoteOn(0, 60, 127);
        render(*synth, 2000);
        float in[2] = {0.0f, 0.0f};
        float out[2] = {123.0f, 456.0f};
        synth->processFrame(in, out, c.inChannels, c.outChannels);
        EXPECT_NE(out[0], 123.0f);
        if (c.writesRight)
            EXPECT_NE(out[1], 456.0f) << c.inChannels << "/" << c.outChannels;
        else
            EXPECT_EQ(out[1], 456.0f) << c.inChannels << "/" << c.outChannels;
    }
}

TEST(Render, GlideFollowsThePortamentoFactor)
{
    auto synth = makePreparedSynth();
    synth->portamento = 0.0;
    synth->onNoteOn(0, 69, 100);
    render(*synth, 1);
    EXPECT_EQ(synth->voices[11].currentFrequency, 440.0); // no glide: at the target at once

    auto gliding = makePreparedSynth();
    gliding->portamento = 1.0;
    gliding->onNoteOn(0, 69, 100);
    render(*gliding, 1);
    const double c = 1.0 * 0.00497000000000003 + 0.995;
    EXPECT_DOUBLE_EQ(gliding->voices[11].currentFrequency, c * (100.0 - 440.0) + 440.0);
    render(*gliding, 1);
    EXPECT_DOUBLE_EQ(gliding->voices[11].currentFrequency, c * (c * (100.0 - 440.0) + 440.0 - 440.0) + 440.0);

    // Turned to 0 mid-glide: a wavetable slot jumps to the target.
    gliding->portamento = 0.0;
    render(*gliding, 1);
    EXPECT_EQ(gliding->voices[11].currentFrequency, 440.0);
    EXPECT_EQ(gliding->voices[11].oscSlots[0].waveTableOsc.baseFrequency, 440.0);
}

// The glide's factor is per frame at 44.1 kHz: at other rates a glide takes the same time
// in seconds, so the distance left after a given time is the same.
TEST(Render, GlideTakesTheSameTimeAtEveryRate)
{
    auto leftAfter = [](int rate, double seconds) {
        auto synth = makePreparedSynth(rate);
        synth->portamento = 0.8;
        synth->onNoteOn(0, 69, 100); // voice 11 glides from 100 Hz to 440 Hz
        render(*synth, static_cast<int>(rate * seconds));
        return (synth->voices[11].currentFrequency - 440.0) / (100.0 - 440.0);
    };
    for (double seconds : {0.01, 0.02, 0.05})
    {
        const double reference = leftAfter(44100, seconds);
        ASSERT_GT(reference, 1e-3) << seconds; // still gliding: the time is measurable
        for (int rate : {48000, 96000, 192000})
            EXPECT_NEAR(leftAfter(rate, seconds) / reference, 1.0, 1e-6)
                << rate << " Hz, " << seconds << " s";
    }
}

TEST(Render, MasterVolModulationFactor)
{
    // The same note rendered with the factor off, and with units of MasterVol, at a master level.
    auto renderWith = [](bool modulated, double mod, double masterDb = -9.0) {
        auto synth = makePreparedSynth();
        synth->masterVoldB = masterDb;
        synth->applyAllControls();
        synth->onNoteOn(0, 60, 100);
        render(*synth, 100);
        synth->masterVolIsDestination = modulated;
        synth->masterVolMod = mod;
        float in[2] = {0.0f, 0.0f};
        float out[2] = {0.0f, 0.0f};
        synth->processFrame(in, out, 2, 2);
        return static_cast<double>(out[0]);
    };
    const double plain = renderWith(false, 1.0);
    ASSERT_NE(plain, 0.0);
    // 24 dB per unit, the level held within the master level's range, -60..12 dB.
    const struct
    {
        double masterDb, mod, factorDb;
    } cases[] = {
        {-9.0, -1.0, -24.0}, {-9.0, 0.5, 12.0},    {-9.0, 1.0, 21.0},  {-12.0, 1.0, 24.0},
        {12.0, 0.5, 0.0},    {-40.0, -1.0, -20.0}, {-60.0, -0.5, 0.0}, {-60.0, 1.0, 24.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(renderWith(true, c.mod, c.masterDb) / renderWith(false, c.mod, c.masterDb),
                    std::pow(10.0, c.factorDb / 20.0), 1e-4)
            << c.masterDb << " dB, " << c.mod;
    // Held to one unit each way, as the control states; NaN leaves the volume alone.
    EXPECT_EQ(renderWith(true, 3.0, -12.0), renderWith(true, 1.0, -12.0));
    EXPECT_EQ(renderWith(true, -40.0), renderWith(true, -1.0));
    EXPECT_EQ(renderWith(true, std::numeric_limits<double>::quiet_NaN()), plain);
}

// The frame is checked in the width the host receives: a double that is finite but beyond
// the float range must not reach the host as an infinity.
TEST(Render, FrameBeyondTheFloatRangeIsSilenced)
{
    auto synth = makePreparedSynth();
    synth->onNoteOn(0, 60, 100);
    render(*synth, 100);
    synth->masterGain = 1e300;
    const auto out = render(*synth, 100);
    for (size_t i = 0; i < out.left.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(out.left[i])) << i;
        ASSERT_TRUE(std::isfinite(out.right[i])) << i;
    }
}

TEST(Render, NonFiniteVoiceOutputIsDroppedAndItsStateCleared)
{
    auto synth = makePreparedSynth();
    synth->onNoteOn(0, 60, 100); // voice 11
    synth->onNoteOn(0, 67, 100); // voice 10
    render(*synth, 500);
    // A runaway feedback loop has filled voice 11's first filter with infinity.
    zarn::synthtest::RenderState::voice(*synth, 11).filterSlots[0].ladder.stage1.z1 =
        std::numeric_limits<double>::infinity();
    const auto out = render(*synth, 500);
    for (size_t i = 0; i < out.left.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(out.left[i])) << i;
        ASSERT_TRUE(std::isfinite(out.right[i])) << i;
    }
    EXPECT_GT(peak(out.left, 250), 0.0); // voice 10 still sounds
    EXPECT_TRUE(std::isfinite(synth->fil1Out[11]));
}

TEST(Render, NonFiniteEffectOutputIsSilencedAndTheRingsCleared)
{
    auto synth = makePreparedSynth();
    synth->wiring.write(synth->writeSettings()).delayOn = true;
    for (double& sample : synth->delayLeft.ring)
        sample = std::numeric_limits<double>::quiet_NaN();
    synth->onNoteOn(0, 60, 100);
    const auto out = render(*synth, 44100);
    for (size_t i = 0; i < out.left.size(); ++i)
        ASSERT_TRUE(std::isfinite(out.left[i])) << i;
    for (double sample : synth->delayLeft.ring)
        ASSERT_TRUE(std::isfinite(sample));
    EXPECT_GT(peak(out.left, 22050), 0.0); // the note is heard again once the ring is clean
}
