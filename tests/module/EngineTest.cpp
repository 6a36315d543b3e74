// The engine heard through the module: pitch, twelve voices and the thirteenth
// note, glide, and the sustain pedal. Oscillator 1 plays a sine here so that
// pitches and partial levels can be read straight off the output.
#include <cmath>

#include "tests/module/ModuleFixture.h"
#include "tests/module/ModuleHelpers.h"
#include "tools/hostlib/Renderer.h"

namespace zarn::host::test {
namespace {

constexpr int kWaveforms = 35;
constexpr int kSine = 1;

double noteHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

using EngineTest = ModuleFixture;

std::vector<float> play(PluginInstance& instance, const std::vector<Setting>& settings,
                        const MidiSchedule& notes, double tailSeconds)
{
    applySettings(instance, settings);
    RenderOptions options;
    options.tailFrames = framesAt(tailSeconds);
    return render(instance, notes, options);
}

TEST_F(EngineTest, FundamentalFollowsTheNoteAndTheOscillatorTuning)
{
    struct Case
    {
        int note;
        std::vector<Setting> tuning;
        double hz;
    };
    const Case cases[] = {
        {69, {}, 440.0},
        {57, {}, 220.0},
        {81, {}, 880.0},
        {60, {}, 261.6256},
        {57, {{"Osc1 Oct", 0.75}}, 440.0}, // +1 octave
        {69, {{"Osc1 Semi", 0.0}}, 220.0}, // -12 semitones
    };
    for (const Case& c : cases)
    {
        auto instance = activeInstance();
        ASSERT_TRUE(instance);
        std::vector<Setting> settings = {{"Osc1WaveEnum", listValue(kSine, kWaveforms)}};
        settings.insert(settings.end(), c.tuning.begin(), c.tuning.end());
        const std::vector<float> audio =
            play(*instance, settings, {{0, 0x90, static_cast<uint8_t>(c.note), 100}}, 0.5);
        const double measured = zeroCrossingFrequency(leftChannel(audio, 0.1, 0.4));
        EXPECT_NEAR(measured, c.hz, c.hz * 0.002) << "note " << c.note;
    }
}

// Twelve held notes all sound; a thirteenth takes over the voice of the twelfth
// at once, and the twelfth's note-off then leaves the new note alone.
TEST_F(EngineTest, TwelveNotesSoundAndAThirteenthStealsTheLatestVoice)
{
    auto instance = activeInstance();
    ASSERT_TRUE(instance);
    MidiSchedule events;
    for (int note = 57; note <= 68; ++note)
        events.push_back({0, 0x90, static_cast<uint8_t>(note), 100});
    constexpr int kThirteenth = 50;
    events.push_back({framesAt(0.5), 0x90, kThirteenth, 100});
    events.push_back({framesAt(1.0), 0x80, 68, 0});
    const std::vector<float> audio =
        play(*instance, {{"Osc1WaveEnum", listValue(kSine, kWaveforms)}, {"Sustain", 1.0}}, events, 0.6);

    const std::vector<double> twelve = leftChannel(audio, 0.2, 0.5);
    const std::vector<double> stolen = leftChannel(audio, 0.7, 1.0);
    const std::vector<double> afterOff = leftChannel(audio, 1.2, 1.5);
    double loudest = 0.0;
    for (int note = 57; note <= 68; ++note)
        loudest = std::max(loudest, toneAmplitude(twelve, noteHz(note)));
    ASSERT_GT(loudest, 1e-3);
    for (int note = 57; note <= 68; ++note)
    {
        const double before = toneAmplitude(twelve, noteHz(note));
        EXPECT_GT(before, 0.5 * loudest) << "note " << note << " of twelve";
        const double after = toneAmplitude(stolen, noteHz(note));
        if (note == 68)
            EXPECT_LT(after, 0.01 * loudest) << "the stolen note still sounds";
        else
            EXPECT_GT(after, 0.8 * before) << "note " << note << " lost its voice";
    }
    const double newNote = toneAmplitude(stolen, noteHz(kThirteenth));
    EXPECT_GT(newNote, 0.5 * loudest);
    EXPECT_GT(toneAmplitude(afterOff, noteHz(kThirteenth)), 0.8 * newNote);
}

TEST_F(EngineTest, PortamentoGlidesFromThePreviousNote)
{
    // Events fall on block boundaries so that their frames are exact.
    constexpr int64_t kFirst = 0, kSecond = 256 * 256;
    struct Case
    {
        double portamento; // normalized, through the log taper
        bool glides;
    };
    for (const Case c : {Case{0.0, false}, Case{0.95, true}, Case{0.6, true}})
    {
        SCOPED_TRACE(c.portamento);
        auto instance = activeInstance();
        ASSERT_TRUE(instance);
        // The first note has died away before the second starts: one pitch at a time.
        const MidiSchedule notes = {
            {kFirst, 0x90, 57, 100}, {kSecond - 256 * 64, 0x80, 57, 0}, {kSecond, 0x90, 69, 100}};
        const std::vector<float> audio =
            play(*instance, {{"Osc1WaveEnum", listValue(kSine, kWaveforms)}, {"Portamento", c.portamento}},
                 notes, 0.8);

        // Per frame the distance to the target shrinks by c.
        const float plain = static_cast<float>(std::log10(9.0 * static_cast<float>(c.portamento) + 1.0));
        const double factor = plain * 0.00497 + 0.995;
        const double secondAt = static_cast<double>(kSecond) / kSampleRate;
        for (double offset : {0.02, 0.05, 0.1, 0.2, 0.5})
        {
            const double from = secondAt + offset, to = from + 0.01;
            double expected = 440.0;
            if (c.glides)
            {
                const double n0 = offset * kSampleRate, n1 = n0 + 0.01 * kSampleRate;
                // Mean of 440 - 220 c^n over the window.
                const double mean =
                    (std::pow(factor, n1) - std::pow(factor, n0)) / std::log(factor) / (n1 - n0);
                expected = 440.0 - 220.0 * mean;
            }
            const double measured = zeroCrossingFrequency(leftChannel(audio, from, to));
            EXPECT_NEAR(measured, expected, 0.02 * expected) << "at +" << offset << " s";
        }
        if (c.glides)
        {
            EXPECT_LT(zeroCrossingFrequency(leftChannel(audio, secondAt + 0.02, secondAt + 0.03)), 400.0);
        }
    }
}

TEST_F(EngineTest, SustainPedalHoldsOnlyNotesReleasedWhileItIsDown)
{
    struct Case
    {
        const char* name;
        int64_t pedalAt; // controller 64 value `pedal` at this frame
        uint8_t pedal;
        bool held;
    };
    // Pedal and note-off lie in different blocks: a controller takes effect at its block's start.
    const Case cases[] = {
        {"pedal before note-off", framesAt(0.1), 127, true},
        {"pedal at 64 is down", framesAt(0.1), 64, true},
        {"pedal at 63 is up", framesAt(0.1), 63, false},
        {"note-off before pedal", framesAt(0.4), 127, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto instance = activeInstance();
        ASSERT_TRUE(instance);
        MidiSchedule events = {
            {0, 0x90, 60, 100}, {framesAt(0.2), 0x80, 60, 0}, {c.pedalAt, 0xB0, 64, c.pedal}};
        events.push_back({framesAt(1.5), 0xB0, 64, 0});
        sortSchedule(events);
        const std::vector<float> audio = play(*instance, {}, events, 1.5);

        const LevelStats during =
            measure(audio, static_cast<size_t>(framesAt(1.0)) * 2, static_cast<size_t>(framesAt(1.4)) * 2);
        if (c.held)
            EXPECT_GT(during.rms, 1e-3);
        else
            EXPECT_LT(during.peak, 1e-4f);
        const LevelStats after = measure(audio, static_cast<size_t>(framesAt(2.5)) * 2);
        EXPECT_LT(after.peak, 1e-4f);
    }
}

} // namespace
} // namespace zarn::host::test
