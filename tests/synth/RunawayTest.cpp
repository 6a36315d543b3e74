// Modulation that feeds a voice's own output back into its gain, or drives the ladder's
// resonance past the panel's range, must leave the output bounded.
#include "RenderPaths.h"
#include "SynthTestSupport.h"

#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

using zarn::synthtest::ModDest;
using zarn::synthtest::ModRoute;
using zarn::synthtest::RenderState;
using zarn::synthtest::setRoutes;
using enum zarn::synthtest::ModSource;
using enum ModDest;

// The sub-block call's samples are the frame loop's, bit for bit, and all finite.
void expectSubBlocksAsFrames(const std::vector<float>& frames, const std::vector<float>& blocks)
{
    ASSERT_EQ(frames.size(), blocks.size());
    EXPECT_EQ(0, std::memcmp(frames.data(), blocks.data(), frames.size() * sizeof(float)));
    for (float x : blocks)
        EXPECT_TRUE(std::isfinite(x));
}

// n frames through the sub-block call (subBlocks) or the frame loop, appended to samples: the
// left channel, then the right.
void appendRendered(CVelmorSynthi& synth, bool subBlocks, int n, std::vector<float>& samples)
{
    std::vector<float> left(static_cast<size_t>(n)), right(static_cast<size_t>(n));
    if (subBlocks)
        synth.processFrames(left.data(), right.data(), static_cast<uint32_t>(n));
    else
        zarn::synthtest::renderFrames(synth, left.data(), right.data(), n);
    samples.insert(samples.end(), left.begin(), left.end());
    samples.insert(samples.end(), right.begin(), right.end());
}

// Four held notes (the heavy sound or the start-up one) through blocks of the given lengths,
// fault() put into the engine before the third, by both ways: the sub-blocks' samples are the
// frame loop's, all finite, and the notes are still heard somewhere.
template <class Fault>
void expectFaultHeardAsInFrames(bool heavy, const std::vector<int>& lengths, Fault fault)
{
    auto play = [&](bool subBlocks) {
        auto synth = zarn::synthtest::makePreparedSynth();
        if (heavy)
            zarn::synthtest::setHeavySound(*synth);
        for (int n = 0; n < 4; ++n)
            synth->onNoteOn(0, 48 + 5 * n, 100);
        std::vector<float> samples;
        for (size_t k = 0; k < lengths.size(); ++k)
        {
            if (k == 2)
                fault(*synth);
            appendRendered(*synth, subBlocks, lengths[k], samples);
        }
        return samples;
    };
    const std::vector<float> blocks = play(true);
    expectSubBlocksAsFrames(play(false), blocks);
    EXPECT_GT(zarn::synthtest::peak(blocks), 0.01);
}

// Peak of each second of a held note.
std::vector<double> peaksPerSecond(CVelmorSynthi& synth, int seconds)
{
    std::vector<double> peaks;
    for (int s = 0; s < seconds; ++s)
    {
        const auto out = zarn::synthtest::render(synth, 44100);
        double p = 0.0;
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            const double l = std::fabs(out.left[i]), r = std::fabs(out.right[i]);
            p = std::max({p, std::isfinite(l) ? l : HUGE_VAL, std::isfinite(r) ? r : HUGE_VAL});
        }
        peaks.push_back(p);
    }
    return peaks;
}

// The panel's resonance stops at 0.99 (K = 3.96); a route that adds more must sound like
// the panel's top, and stay there for as long as the note is held, while an LFO sweeps
// the cutoff (at K = 4 the ladder is undamped and grows under that sweep).
TEST(Runaway, ModulatedResonanceSoundsLikeThePanelsHighest)
{
    for (uint32_t type : {1u, 4u, 5u}) // LP24, BP12, HP24
    {
        SCOPED_TRACE(type);
        auto play = [type](bool resonanceRoute) {
            auto synth = zarn::synthtest::makePreparedSynth();
            synth->fil1TypeEnum = type;
            synth->fil1Res = 1.0; // capped at 0.99 on the way to the ladder
            synth->fil1CutoffControl = 800.0;
            synth->ampEnvSus = 1.0;
            std::vector<ModRoute> routes = {{kLfo1, kFilter1Freq, 0.8}};
            if (resonanceRoute)
                routes.push_back({kConstant, kFilter1Res, 1.0});
            setRoutes(*synth, routes);
            synth->applyAllControls();
            synth->onNoteOn(0, 45, 100);
            return peaksPerSecond(*synth, 20);
        };
        const std::vector<double> panel = play(false);
        const std::vector<double> modulated = play(true);
        EXPECT_EQ(modulated, panel);
        EXPECT_LT(*std::max_element(modulated.begin(), modulated.end()), 8.0);
        EXPECT_LE(modulated.back(), 1.01 * modulated[1]); // no growth while held
    }
}

// Decibels that one unit of modulation adds at a gain destination.
double rangeDb(ModDest destination)
{
    return destination == kAmpGain ? 33.0 : 24.0;
}

// Each output fed back into its own gain, alone and with more gain routes on top, for ten
// seconds of a held chord: finite, steady, and no louder than the same chord without the
// routes times the gain ranges the routed controls state (with 6 dB to spare for how
// moving gains meet the resonant filters).
TEST(Runaway, FeedbackRoutesStayBounded)
{
    // The noise case reseeds at every note-on from the clock: pinned, every run hears the same noise.
    struct PinnedSeed
    {
        PinnedSeed() { zarn::pinRandomSeed(4711); }
        ~PinnedSeed() { zarn::unpinRandomSeed(); }
    } pinned;
    struct Case
    {
        const char* name;
        uint32_t osc2Type, filterType;
        std::vector<ModRoute> routes;
    };
    const Case cases[] = {
        {"osc2 into its own volume", 1, 1, {{kOsc2, kOsc2Vol, 1.0}}},
        {"osc2 into its volume and the master", 1, 1, {{kOsc2, kOsc2Vol, 1.0}, {kOsc2, kMasterVol, 1.0}}},
        {"noise into its own volume, four times",
         5,
         1,
         {{kOsc2, kOsc2Vol, 1.0},
          {kOsc2, kOsc2Vol, 1.0},
          {kOsc2, kOsc2Vol, 1.0},
          {kOsc2, kOsc2Vol, 1.0},
          {kOsc2, kMasterVol, 1.0}}},
        {"ladder into its own drive",
         1,
         1,
         {{kFilter1Out, kFilter1Drive, 1.0}, {kFilter1Out, kAmpGain, 1.0}}},
        {"comb into its own drive",
         1,
         7,
         {{kFilter1Out, kFilter1Drive, 1.0}, {kFilter2Out, kFilter2Drive, 1.0}}},
        {"every gain at once",
         4,
         3,
         {{kOsc2, kOsc2Vol, 1.0},
          {kFilter1Out, kFilter1Drive, 1.0},
          {kFilter2Out, kFilter2Drive, 1.0},
          {kFilter2Out, kAmpGain, 1.0},
          {kOsc2, kMasterVol, 1.0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto play = [&c](bool routed) {
            auto synth = zarn::synthtest::makePreparedSynth();
            synth->osc2TypeEnum = c.osc2Type;
            synth->osc2Fil1Enum = 1;
            synth->fil1TypeEnum = c.filterType;
            synth->fil1Res = 0.9;
            synth->fil2TypeEnum = c.filterType;
            synth->fil2Res = 0.9;
            synth->fil1Fil2Enum = 1;
            synth->fil1AmpEnum = 0;
            synth->fil2AmpEnum = 1;
            synth->ampEnvSus = 1.0;
            synth->chorusOnEnum = 1;
            synth->delayOnEnum = 1;
            if (routed)
                setRoutes(*synth, c.routes);
            synth->applyAllControls();
            for (int note : {45, 52, 57, 64})
                synth->onNoteOn(0, note, 127);
            return peaksPerSecond(*synth, 10);
        };
        const std::vector<double> plain = play(false);
        const std::vector<double> peaks = play(true);

        std::vector<ModDest> destinations;
        double allowedDb = 6.0;
        for (const ModRoute& r : c.routes)
            if (std::find(destinations.begin(), destinations.end(), r.destination) == destinations.end())
            {
                destinations.push_back(r.destination);
                allowedDb += rangeDb(r.destination);
            }
        const double allowed =
            *std::max_element(plain.begin(), plain.end()) * std::pow(10.0, allowedDb / 20.0);
        const double loudest = *std::max_element(peaks.begin(), peaks.end());
        EXPECT_LT(loudest, allowed) << 20.0 * std::log10(loudest) << " dBFS";
        EXPECT_LE(peaks.back(), 1.25 * *std::max_element(peaks.begin(), peaks.begin() + 3)); // steady
        EXPECT_GT(peaks.back(), 0.0); // still sounding, not silenced by the non-finite guard
    }
}

// A route carries a level at most to the edge of its control's range: the control's dB plus
// the route's dB sounds like the control set to that sum, held within the range.
TEST(Runaway, GainRoutesHoldTheirLevelsInTheControlsRange)
{
    struct Case
    {
        const char* name;
        ModDest destination;
        double zarn::CSynthControls::*control;
        double controlDb, amount, soundsLikeDb;
    };
    using V = zarn::CSynthControls;
    const Case cases[] = {
        {"amp gain inside", kAmpGain, &V::ampGaindB, 0.0, 0.5, 33.0 / 8.0},
        {"amp gain above", kAmpGain, &V::ampGaindB, 0.0, 1.0, 12.0},
        {"amp gain below", kAmpGain, &V::ampGaindB, -40.0, -1.0, -62.0},
        {"osc volume inside", kOsc1Vol, &V::osc1VoldB, -6.0, 0.5, -6.0 + 24.0 / 8.0},
        {"osc volume above", kOsc1Vol, &V::osc1VoldB, 0.0, 1.0, 12.0},
        {"osc volume below", kOsc1Vol, &V::osc1VoldB, -50.0, -1.0, -60.0},
        {"drive above", kFilter1Drive, &V::fil1DrivedB, 3.0, 1.0, 12.0},
        {"drive below", kFilter1Drive, &V::fil1DrivedB, -30.0, -1.0, -40.0},
    };
    auto play = [](double zarn::CSynthControls::*control, double db, const std::vector<ModRoute>& routes) {
        auto synth = zarn::synthtest::makePreparedSynth();
        synth->osc1TypeEnum = 1;
        synth->osc1Fil1Enum = 1;
        synth->fil1TypeEnum = 1;
        synth->fil1AmpEnum = 1;
        synth->fil2AmpEnum = 0;
        synth->ampEnvSus = 1.0;
        synth->masterVoldB = -30.0; // keeps +12 dB levels inside the float range's comfort
        static_cast<zarn::CSynthControls&>(*synth).*control = db;
        setRoutes(*synth, routes);
        synth->applyAllControls();
        synth->onNoteOn(0, 57, 100);
        return zarn::synthtest::peak(zarn::synthtest::render(*synth, 8820).left,
                                     4410); // the gain followers settled
    };
    for (const Case& c : cases)
    {
        const double routed = play(c.control, c.controlDb, {{kConstant, c.destination, c.amount}});
        const double set = play(c.control, c.soundsLikeDb, {});
        ASSERT_GT(set, 0.0) << c.name;
        EXPECT_NEAR(20.0 * std::log10(routed / set), 0.0, 1e-6) << c.name;
    }
}

// A ladder's output into its own resonance moves K between 0 and its top from sample to
// sample, which can pump the loop without end while the cutoff sweeps: its level must stay
// bounded, the voice never silenced by the non-finite guard.
TEST(Runaway, OwnOutputIntoResonanceCannotPumpTheLadder)
{
    struct PinnedSeed
    {
        PinnedSeed() { zarn::pinRandomSeed(4711); }
        ~PinnedSeed() { zarn::unpinRandomSeed(); }
    } pinned;
    constexpr uint32_t kNoise = 5, kBp24 = 3;
    auto synth = zarn::synthtest::makePreparedSynth();
    synth->osc1TypeEnum = kNoise;
    synth->osc1Fil1Enum = 0;
    synth->osc1Fil2Enum = 1;
    synth->fil2TypeEnum = kBp24;
    synth->fil2CutoffControl = 10466.6;
    synth->fil2Res = 0.3;
    synth->fil2EnvAmount = 0.71; // the sweep that finds the pumping cutoffs
    synth->filEnvAtt = 1.41;
    synth->fil1AmpEnum = 0;
    synth->fil2AmpEnum = 1;
    synth->ampEnvSus = 1.0;
    setRoutes(*synth, {{kFilter2Out, kFilter2Res, 1.0}});
    synth->applyAllControls();
    synth->onNoteOn(0, 48, 100);
    const std::vector<double> peaks = peaksPerSecond(*synth, 3);
    for (double p : peaks)
    {
        EXPECT_LT(p, 1000.0); // +60 dBFS: bounded by the loop's bend, far from the float range
        EXPECT_GT(p, 0.0);
    }
}

// A ladder loop far past its bend (its state put there, as no steady input within the
// controls' ranges reaches it): four voices whose ladders and amplifiers run side by side in
// sub-blocks take the bend exactly as frame by frame, and come back from it.
TEST(Runaway, LadderBendInSubBlocksAsInFrames)
{
    auto play = [](bool subBlocks) {
        auto synth = zarn::synthtest::makePreparedSynth();
        synth->fil1Res = 0.99;
        synth->ampEnvSus = 1.0;
        synth->masterVoldB = -60.0;
        synth->applyAllControls();
        for (int n = 0; n < 4; ++n)
            synth->onNoteOn(0, 48 + 7 * n, 100);
        std::vector<float> samples;
        for (int k = 0; k < 64; ++k)
        {
            if (k == 2)
                for (int v = 0; v < CVelmorSynthi::kVoiceCount; ++v)
                    if (synth->voices[v].isActive())
                        RenderState::voice(*synth, v).filterSlots[0].ladder.stage4.z1 = 1e5;
            appendRendered(*synth, subBlocks, 32, samples);
        }
        return samples;
    };
    const std::vector<float> frames = play(false);
    expectSubBlocksAsFrames(frames, play(true));
}

using RunawayOnEveryPath = zarn::synthtest::RenderPathTest;
INSTANTIATE_TEST_SUITE_P(RenderPaths, RunawayOnEveryPath, ::testing::ValuesIn(zarn::synthtest::kRenderPaths),
                         zarn::synthtest::renderPathName);

// A voice whose ladder runs away among four sounding voices is silenced in a sub-block
// exactly as frame by frame: the same samples and the same per-voice outputs, whether the
// runaway frame opens a sub-block or is its only frame. The start-up sound takes the four
// voices' filters and amplifiers side by side, the heavy one (routes running) their
// amplifiers.
TEST_P(RunawayOnEveryPath, RunawayVoiceInSubBlocksAsInFrames)
{
    struct Played
    {
        std::vector<float> samples;
        std::vector<double> voiceOutputs;
    };
    auto play = [](bool subBlocks, bool heavy) {
        auto synth = zarn::synthtest::makePreparedSynth();
        if (heavy)
            zarn::synthtest::setHeavySound(*synth);
        for (int n = 0; n < 4; ++n)
            synth->onNoteOn(0, 48 + 5 * n, 100);
        int sounding[4] = {};
        for (int v = 0, n = 0; v < CVelmorSynthi::kVoiceCount && n < 4; ++v)
            if (synth->voices[v].isActive())
                sounding[n++] = v;
        Played played;
        const int lengths[] = {32, 32, 1, 32, 32, 32, 32, 1, 32};
        for (int k = 0; k < static_cast<int>(std::size(lengths)); ++k)
        {
            if (k == 2)
                RenderState::voice(*synth, sounding[1]).filterSlots[0].ladder.stage4.z1 = HUGE_VAL;
            if (k == 4)
                RenderState::voice(*synth, sounding[2]).filterSlots[0].ladder.stage2.z1 = std::nan("");
            if (k == 7)
                RenderState::voice(*synth, sounding[0]).filterSlots[0].ladder.stage1.z1 = -HUGE_VAL;
            appendRendered(*synth, subBlocks, lengths[k], played.samples);
            for (int v : sounding)
                played.voiceOutputs.insert(played.voiceOutputs.end(),
                                           {synth->osc1Out[v], synth->fil1Out[v], synth->fil2Out[v]});
        }
        return played;
    };
    for (bool heavy : {false, true})
    {
        const Played frames = play(false, heavy);
        const Played blocks = play(true, heavy);
        ASSERT_EQ(frames.samples.size(), blocks.samples.size());
        EXPECT_EQ(0, std::memcmp(frames.samples.data(), blocks.samples.data(),
                                 frames.samples.size() * sizeof(float)))
            << "heavy " << heavy;
        EXPECT_EQ(0, std::memcmp(frames.voiceOutputs.data(), blocks.voiceOutputs.data(),
                                 frames.voiceOutputs.size() * sizeof(double)))
            << "heavy " << heavy;
        for (float x : blocks.samples)
            EXPECT_TRUE(std::isfinite(x));
        EXPECT_GT(zarn::synthtest::peak(blocks.samples), 0.01);
    }
}

// Finite voices whose sum is beyond the float range are heard as a runaway at the output in
// a sub-block exactly as frame by frame: silence, from a one-frame sub-block on, with no
// effect on.
TEST_P(RunawayOnEveryPath, SumBeyondFloatsInSubBlocksAsInFrames)
{
    expectFaultHeardAsInFrames(false, {32, 32, 1, 32, 5, 17}, [](CVelmorSynthi& synth) {
        for (int v = 0; v < CVelmorSynthi::kVoiceCount; ++v)
            RenderState::voice(synth, v).amp.velocityGain = 1e300;
    });
}

// A chorus slot beyond the float range, met by the taps within a sub-block while routes
// run: each frame that reads it is a runaway that silences the effects from there on,
// exactly as frame by frame.
TEST_P(RunawayOnEveryPath, EffectsRunawayMidSubBlockAsInFrames)
{
    expectFaultHeardAsInFrames(true, {32, 32, 128, 128, 128, 128, 128}, [](CVelmorSynthi& synth) {
        // written 300 frames ago: the taps, 400 frames back and more, reach it later
        CFourTapChorus& chorus = synth.chorusLeft;
        chorus.ring[(chorus.writeIndex + CFourTapChorus::kRingSize - 300) % CFourTapChorus::kRingSize] =
            1e300;
        chorus.ringWritten = true;
    });
}

} // namespace
