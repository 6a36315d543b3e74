// Preparation for the host's rate, and the block entry points that only copy.
#include "SynthTestSupport.h"
#include "tests/support/ResidentPages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using zarn::synthtest::makePreparedSynth;
using zarn::synthtest::makeSynth;
using zarn::synthtest::render;

TEST(AudioPreparation, EveryObjectGetsTheHostRate)
{
    // makeSynth gives an instance that has not been prepared, so every rate seen below comes from
    // this single prepareForAudio call.
    auto synth = makeSynth();
    synth->sampleRate = 96000;
    synth->prepareForAudio();
    for (const CSynthVoice& voice : synth->voices)
    {
        for (const OscillatorSlot& slot : voice.oscSlots)
        {
            EXPECT_EQ(slot.waveTableOsc.sampleRate, 96000.0);
            EXPECT_EQ(slot.multiOsc.inner1.sampleRate, 96000.0);
            EXPECT_EQ(slot.multiOsc.inner4.sampleRate, 96000.0);
            EXPECT_EQ(slot.fmOsc.carrier.sampleRate, 96000.0);
            EXPECT_EQ(slot.fmOsc.modulator.sampleRate, 96000.0);
            EXPECT_EQ(slot.noise.sampleRate, 96000.0);
        }
        EXPECT_EQ(voice.lfo1.sampleRate, 96000.0);
        EXPECT_EQ(voice.ampEnvelope.sampleRate, 96000.0);
        EXPECT_EQ(voice.filterEnvelope.sampleRate, 96000.0);
        for (const FilterSlot& slot : voice.filterSlots)
        {
            EXPECT_EQ(slot.ladder.sampleRate, 96000.0); // the ladders too
            EXPECT_EQ(slot.comb.sampleRate, 96000.0);
        }
    }
    EXPECT_EQ(synth->lfo2->sampleRate, 96000.0);
    EXPECT_EQ(synth->delayLeft.sampleRate, 96000.0);
    EXPECT_EQ(synth->delayRight.sampleRate, 96000.0);
    EXPECT_EQ(synth->chorusLeft.lfo.sampleRate, 96000.0);
    EXPECT_EQ(synth->chorusRight.lfo.sampleRate, 96000.0);
}

// The audio thread's first writes into the rings take no page fault: preparation puts every
// ring's pages in place, at the rates the rings were built for (one block for all of them)
// and at a rate whose delay rings are allocated apart.
TEST(AudioPreparation, EveryRingIsInPlaceBeforeAudio)
{
    for (int rate : {44100, 48000, 96000})
    {
        auto synth = makePreparedSynth(rate);
        std::vector<const zarn::CZeroedDoubles*> rings = {&synth->chorusLeft.ring, &synth->chorusRight.ring,
                                                          &synth->delayLeft.ring, &synth->delayRight.ring};
        for (const CSynthVoice& voice : synth->voices)
            for (const FilterSlot& slot : voice.filterSlots)
                rings.push_back(&slot.comb.ring);
        for (size_t i = 0; i < rings.size(); ++i)
        {
            EXPECT_TRUE(zarn::test::pagesInPlace(*rings[i])) << rate << " ring " << i;
            // The ring list begins with the chorus left, chorus right, delay left and delay right,
            // so indices 2 and 3 are the delay rings. At 44100 and 48000 every ring lies in
            // ringPages. At 96000 the delay rings lie outside it, yet their pages must still be in
            // place.
            const bool delay = i == 2 || i == 3;
            EXPECT_EQ(synth->ringPages.holds(rings[i]->data()), rate <= 48000 || !delay)
                << rate << " ring " << i;
        }
    }
}

TEST(AudioPreparation, ClearsModulationInputsButKeepsSoundingVoices)
{
    auto synth = makePreparedSynth();
    synth->xModControl = 1.0;
    synth->yModControl = 1.0;
    synth->onNoteOn(0, 60, 100);
    render(*synth, 2000);
    // The test expects the first note on a fresh instance to take voice 11.
    ASSERT_NE(synth->osc1Out[11], 0.0);
    ASSERT_GT(synth->smoothedX, 0.0);
    const double glide = synth->voices[11].currentFrequency;

    // Preparing again while a note sounds zeroes the smoothed X and Y, the voice's key and
    // velocity, and the per-voice stage outputs. It keeps the voice active, its glide frequency
    // and its note number.
    synth->prepareForAudio();
    EXPECT_EQ(synth->smoothedX, 0.0);
    EXPECT_EQ(synth->smoothedY, 0.0);
    EXPECT_EQ(synth->voices[11].key, 0.0);
    EXPECT_EQ(synth->voices[11].velocity, 0.0);
    EXPECT_EQ(synth->osc1Out[11], 0.0);
    EXPECT_EQ(synth->fil1Out[11], 0.0);
    EXPECT_EQ(synth->fil2Out[11], 0.0);
    EXPECT_TRUE(synth->voices[11].isActive());
    EXPECT_EQ(synth->voices[11].currentFrequency, glide);
    EXPECT_EQ(synth->voiceNotes[11], 60);
}

TEST(AudioPreparation, AFreshInstanceEchoesAtTheDelayTimeSet)
{
    // A click at the first frame, heard dry, then wet only (no repeats): the echo starts
    // the delay time after the click does.
    auto onsetOf = [](int rate, double dryWet) {
        auto synth = makePreparedSynth(rate);
        {
            // The controls are changed and applied while audioLock is held.
            std::lock_guard<zarn::AudioLock> hold(synth->audioLock);
            synth->chorusOnEnum = 0;
            synth->delayOnEnum = 1;
            synth->delayDryWet = dryWet;
            synth->delayFeedback = 0.0;
            synth->applyAllControls();
        }
        synth->onNoteOn(0, 60, 127);
        zarn::synthtest::Stereo sound = render(*synth, 64);
        synth->onNoteOff(0, 60, 0, false);
        // Renders delayTime × rate frames plus 256 more, so that the echo falls inside the buffer.
        const zarn::synthtest::Stereo rest = render(*synth, static_cast<int>(synth->delayTime * rate) + 256);
        sound.left.insert(sound.left.end(), rest.left.begin(), rest.left.end());
        size_t first = 0;
        // The onset is the first left sample whose magnitude reaches 1e-6. At 44100, the wet onset
        // minus the dry onset should be 22050 frames, to within one frame.
        while (first < sound.left.size() && std::fabs(sound.left[first]) < 1e-6f)
            ++first;
        return static_cast<double>(first);
    };
    for (const int rate : {44100, 96000})
    {
        SCOPED_TRACE(rate);
        const double delayFrames = 0.5 * rate; // the delay time a fresh instance is set to
        EXPECT_NEAR(onsetOf(rate, 1.0) - onsetOf(rate, 0.0), delayFrames, 1.0) << "the first echo, in frames";
    }
}

TEST(AudioPreparation, EffectFollowersStartAtTheirTargets)
{
    auto synth = makePreparedSynth();
    struct Follower
    {
        const char* name;
        double smoothed;
        double target;
    };
    // Each smoothed value is copied as it stands right after preparation. It must already equal
    // its target, and that target must be non-zero.
    const Follower followers[] = {
        {"delay time, left", synth->delayLeft.delaySmoothed, synth->delayLeft.delayTarget},
        {"delay time, right", synth->delayRight.delaySmoothed, synth->delayRight.delayTarget},
        {"chorus depth, left", synth->chorusLeft.depthSmoothed, synth->chorusLeft.depthTarget},
        {"chorus depth, right", synth->chorusRight.depthSmoothed, synth->chorusRight.depthTarget},
        {"chorus mix, left", synth->chorusLeft.mix.value, synth->chorusLeft.mixTarget},
        {"chorus mix, right", synth->chorusRight.mix.value, synth->chorusRight.mixTarget},
    };
    for (const Follower& f : followers)
    {
        EXPECT_NE(f.target, 0.0) << f.name << ": a start from 0 would pass unseen";
        EXPECT_EQ(f.smoothed, f.target) << f.name;
    }
}

TEST(AudioPreparation, UnusableRatesAreIgnored)
{
    auto synth = makePreparedSynth(48000);
    for (int rate : {0, -44100})
    {
        synth->sampleRate = rate;
        // A rate of 0 or below is not an error, since prepareForAudio still returns true. The
        // objects keep 48000, and the audio rendered afterwards stays finite.
        EXPECT_TRUE(synth->prepareForAudio());
        EXPECT_EQ(synth->voices[0].ampEnvelope.sampleRate, 48000.0) << rate;
        EXPECT_EQ(synth->delayLeft.sampleRate, 48000.0) << rate;
    }
    synth->onNoteOn(0, 60, 100);
    const auto out = render(*synth, 1000);
    for (float sample : out.left)
        ASSERT_TRUE(std::isfinite(sample));
}

TEST(BlockEntryPoints, CopyInputToOutput)
{
    auto synth = makeSynth();
    float in[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    float out[4] = {};
    // Only the first 3 samples are copied, so out[3] keeps its 0.
    EXPECT_TRUE(synth->processSingleBuffer(in, out, 0, 0, 3));
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[2], 3.0f);
    EXPECT_EQ(out[3], 0.0f);

    float left[2] = {5.0f, 6.0f}, right[2] = {7.0f, 8.0f};
    float outLeft[2] = {}, outRight[2] = {-1.0f, -1.0f};
    float* ins[2] = {left, nullptr};
    float* outs[2] = {outLeft, outRight};
    // A null input leaves the matching output untouched.
    EXPECT_TRUE(synth->processChannelBuffers(ins, outs, 2, 2));
    EXPECT_EQ(outLeft[1], 6.0f);
    EXPECT_EQ(outRight[0], -1.0f); // no second input: the second output keeps its contents

    ins[1] = right;
    EXPECT_TRUE(synth->processChannelBuffers(ins, outs, 1, 2)); // the count is not consulted
    EXPECT_EQ(outRight[1], 8.0f);
}
