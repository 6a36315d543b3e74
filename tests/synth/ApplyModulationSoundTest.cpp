// What the routes and the tempo do to the sound, measured on rendered output.
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using zarn::synthtest::makePreparedSynth;

namespace {

// Share of the energy above the low band, per window: the first difference weighs each
// partial by its frequency, so a brighter window has a larger ratio.
std::vector<double> brightnessPerWindow(const std::vector<float>& x, size_t window)
{
    std::vector<double> result;
    for (size_t start = window; start + window <= x.size(); start += window)
    {
        double energy = 0.0, difference = 0.0;
        for (size_t i = start; i < start + window; ++i)
        {
            energy += double(x[i]) * x[i];
            const double d = double(x[i]) - x[i - 1];
            difference += d * d;
        }
        result.push_back(energy > 0.0 ? difference / energy : 0.0);
    }
    return result;
}

double spreadOf(const std::vector<double>& values)
{
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return *lo > 0.0 ? *hi / *lo : 0.0;
}

int zeroCrossingsOfLfo2(CVelmorSynthi& synth, int frames)
{
    int crossings = 0;
    double previous = synth.lfo2Out;
    for (int i = 0; i < frames; ++i)
    {
        zarn::synthtest::render(synth, 1);
        if ((previous < 0.0) != (synth.lfo2Out < 0.0))
            ++crossings;
        previous = synth.lfo2Out;
    }
    return crossings;
}

// Frame of the first sample after `after` that rises above `level`.
int firstAbove(const std::vector<float>& x, int after, double level)
{
    for (int i = after; i < static_cast<int>(x.size()); ++i)
        if (std::fabs(x[i]) > level)
            return i;
    return -1;
}

} // namespace

TEST(ApplyModulationSound, LfoOnTheCutoffMovesTheSpectrum)
{
    auto render = [](bool routed) {
        auto synth = makePreparedSynth();
        synth->fil1CutoffControl = 400.0;
        synth->LFO1RateControl = 2.0;
        if (routed)
        {
            synth->mod1SourceEnum = 8; // LFO1
            synth->mod1DestEnum = 10;  // Filter1Freq
            synth->mod1Amount = 0.6;
        }
        synth->applyAllControls();
        synth->onNoteOn(0, 45, 100);
        return zarn::synthtest::render(*synth, 44100).left;
    };
    const double still = spreadOf(brightnessPerWindow(render(false), 2205));
    const double moving = spreadOf(brightnessPerWindow(render(true), 2205));
    EXPECT_LT(still, 1.5);
    EXPECT_GT(moving, 4.0);
}

TEST(ApplyModulationSound, TempoSetsTheSyncedLfoRate)
{
    for (const auto& [tempo, crossings] : {std::pair{120.0f, 8}, std::pair{90.0f, 6}})
    {
        auto synth = makePreparedSynth();
        synth->LFO2SyncEnum = 1;
        synth->LFO2RateSyncedControl = 10; // a quarter note
        // a route that listens to LFO2 (into the chorus mix, heard only with the chorus on),
        // so the render forms its samples
        synth->mod1SourceEnum = 9;
        synth->mod1DestEnum = 20;
        synth->applyAllControls();
        synth->setHostTempo(tempo);
        EXPECT_NEAR(zeroCrossingsOfLfo2(*synth, 88200), crossings, 1) << tempo << " BPM";
    }
}

TEST(ApplyModulationSound, TempoSetsTheSyncedDelayTime)
{
    for (const auto& [tempo, seconds] : {std::pair{120.0f, 0.5}, std::pair{90.0f, 2.0 / 3.0}})
    {
        auto synth = makePreparedSynth();
        synth->delayOnEnum = 1;
        synth->delaySyncEnum = 1;
        synth->delayTimeSyncedControl = 7; // a quarter of a whole note
        synth->delayDryWet = 0.5;
        synth->ampEnvRel = 0.01;
        synth->applyAllControls();
        synth->setHostTempo(tempo);
        // Let the delay length glide to its target before playing.
        zarn::synthtest::render(*synth, 88200);
        synth->onNoteOn(0, 60, 127);
        zarn::synthtest::render(*synth, 441);
        synth->onNoteOff(0, 60, 0, false);
        const auto out = zarn::synthtest::render(*synth, 44100);
        const int echo = 441 + firstAbove(out.left, 2000, 0.01); // frames after the note-on
        EXPECT_NEAR(echo, seconds * 44100.0, 100.0) << tempo << " BPM";
    }
}

TEST(ApplyModulationSound, MasterVolumeRouteScalesTheOutput)
{
    auto render = [](double amount) {
        auto synth = makePreparedSynth();
        synth->mod1SourceEnum = 14; // Constant
        synth->mod1DestEnum = 25;   // MasterVol
        synth->mod1Amount = amount;
        synth->applyAllControls();
        synth->onNoteOn(0, 57, 100);
        return zarn::synthtest::peak(zarn::synthtest::render(*synth, 8000).left, 4000);
    };
    const double plain = render(0.0);
    ASSERT_GT(plain, 0.0);
    // Amount 0.5: 0.125 units of 24 dB, a factor of 10^(3/20).
    EXPECT_NEAR(render(0.5) / plain, std::pow(10.0, 3.0 / 20.0), 0.01);
    EXPECT_NEAR(render(-0.5) / plain, std::pow(10.0, -3.0 / 20.0), 0.01);
}

// An output into its own gain (or its own pitch or cutoff), with the master volume fed by
// the same oscillator on top where asked: every frame finite, and the level within the
// +120 dBFS that the stated gain ranges multiply to, without the non-finite guard having
// silenced the voices.
TEST(ApplyModulationSound, FeedbackRoutesStayFiniteAndBounded)
{
    struct Case
    {
        uint32_t source, dest, osc2Type;
        bool masterToo;
    };
    const Case cases[] = {{2, 8, 1, false}, {2, 8, 4, false},  {2, 8, 3, false}, {4, 14, 1, false},
                          {2, 2, 1, false}, {4, 10, 1, false}, {2, 8, 1, true},  {4, 14, 1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("source " + std::to_string(c.source) + " dest " + std::to_string(c.dest) +
                     " osc2 type " + std::to_string(c.osc2Type) + (c.masterToo ? " and the master" : ""));
        auto synth = makePreparedSynth();
        synth->osc2TypeEnum = c.osc2Type;
        synth->mod1SourceEnum = c.source;
        synth->mod1DestEnum = c.dest;
        synth->mod1Amount = 1.0;
        if (c.masterToo)
        {
            synth->mod2SourceEnum = 2; // Osc2
            synth->mod2DestEnum = 25;  // MasterVol
            synth->mod2Amount = 1.0;
        }
        synth->fil1Res = 1.0;
        synth->fil1DrivedB = 24.0;
        synth->chorusOnEnum = 1;
        synth->delayOnEnum = 1;
        synth->delayFeedback = 1.0;
        synth->applyAllControls();
        for (int note : {36, 60, 84})
            synth->onNoteOn(0, note, 127);
        const auto out = zarn::synthtest::render(*synth, 44100);
        for (size_t i = 0; i < out.left.size(); ++i)
            ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << "frame " << i;
        const double loudest = std::max(zarn::synthtest::peak(out.left), zarn::synthtest::peak(out.right));
        EXPECT_LT(loudest, 1e6) << 20.0 * std::log10(loudest) << " dBFS";
        EXPECT_GT(zarn::synthtest::peak(out.left, 40000), 0.0);
    }
}
