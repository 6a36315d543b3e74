// Playing the module through its VST 3 interfaces: notes, the pedal through the
// MIDI mapping, and the host state. Levels, not sample values, so the checks
// hold for any sound the instrument makes.
#include <cmath>

#include "tests/module/ModuleFixture.h"
#include "tools/hostlib/DemoPhrase.h"
#include "tools/hostlib/Renderer.h"

namespace zarn::host::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr double kRate = 44100.0;

int64_t at(double seconds)
{
    return static_cast<int64_t>(seconds * kRate);
}

// Level of the interleaved stereo output between two times.
LevelStats levelBetween(const std::vector<float>& audio, double from, double to)
{
    return measure(audio, static_cast<size_t>(at(from)) * 2, static_cast<size_t>(at(to)) * 2);
}

using RenderTest = ModuleFixture;

TEST_F(RenderTest, HeldNoteIsAudibleAndFiniteAndStopsAfterRelease)
{
    auto instance = activeInstance();
    ASSERT_TRUE(instance);
    const MidiSchedule notes = {{at(0.0), 0x90, 60, 100}, {at(0.5), 0x80, 60, 0}};
    RenderOptions options;
    options.tailFrames = at(4.0);
    const std::vector<float> audio = render(*instance, notes, options);

    const LevelStats held = levelBetween(audio, 0.05, 0.5);
    EXPECT_TRUE(held.finite);
    EXPECT_GT(held.rms, 1e-3);
    EXPECT_LE(held.peak, 4.0f);
    const LevelStats end = levelBetween(audio, 4.0, 4.5);
    EXPECT_TRUE(end.finite);
    EXPECT_LT(end.peak, 1e-4f);
}

TEST_F(RenderTest, SilentWithoutNotes)
{
    auto instance = activeInstance();
    ASSERT_TRUE(instance);
    RenderOptions options;
    options.tailFrames = at(0.5);
    const LevelStats level = measure(render(*instance, {}, options));
    EXPECT_TRUE(level.finite);
    EXPECT_LT(level.peak, 1e-6f);
}

TEST_F(RenderTest, SustainPedalThroughMidiMappingHoldsReleasedNotes)
{
    auto playWithPedal = [&](bool pedal) {
        auto instance = activeInstance();
        MidiSchedule events;
        if (pedal)
            events.push_back({0, 0xB0, 64, 127});
        events.push_back({at(0.01), 0x90, 64, 100});
        events.push_back({at(0.3), 0x80, 64, 0});
        events.push_back({at(3.0), 0xB0, 64, 0});
        RenderOptions options;
        options.tailFrames = at(4.0);
        return render(*instance, events, options);
    };
    const std::vector<float> free = playWithPedal(false);
    const std::vector<float> held = playWithPedal(true);

    EXPECT_LT(levelBetween(free, 2.0, 2.5).peak, 1e-4f);
    EXPECT_GT(levelBetween(held, 2.0, 2.5).rms, 1e-4);
    // Lifting the pedal releases the note.
    EXPECT_LT(levelBetween(held, 6.5, 7.0).peak, 1e-4f);
}

TEST_F(RenderTest, DemoPhraseRendersAtSeveralBlockSizes)
{
    for (int32_t blockSize : {1, 32, 100, 1024})
    {
        auto instance = activeInstance(kRate, blockSize);
        ASSERT_TRUE(instance);
        RenderOptions options;
        options.blockSize = blockSize;
        options.tailFrames = at(1.0);
        const std::vector<float> audio = render(*instance, demoPhrase(kRate, 120.0), options);
        const LevelStats level = measure(audio);
        EXPECT_TRUE(level.finite) << blockSize;
        EXPECT_GT(level.rms, 1e-3) << blockSize;
    }
}

// Notes on the 32-frame grid and the pedal (a controller that reaches the instrument as a
// parameter) render the same samples whatever the host's block length. The first key is
// released 5.8 ms before the pedal goes down, in the same 1024-frame block.
TEST_F(RenderTest, PedalAndNotesRenderAlikeAtEveryBlockLength)
{
    const MidiSchedule performance = {
        {0, 0x90, 60, 100},  {320, 0x90, 64, 90},  {4096, 0x80, 60, 0}, {4352, 0xB0, 64, 127},
        {8192, 0x80, 64, 0}, {8480, 0x90, 67, 80}, {9024, 0x80, 67, 0}, {at(1.0), 0xB0, 64, 0},
    };
    auto renderAt = [&](int32_t blockSize) {
        auto instance = activeInstance(kRate, blockSize);
        RenderOptions options;
        options.blockSize = blockSize;
        options.tailFrames = at(0.5);
        return render(*instance, performance, options);
    };
    const std::vector<float> reference = renderAt(32);
    ASSERT_GT(measure(reference).rms, 1e-3);
    for (int32_t blockSize : {256, 1024, 8192})
    {
        const std::vector<float> audio = renderAt(blockSize);
        ASSERT_EQ(audio.size(), reference.size());
        size_t first = 0;
        while (first < audio.size() && audio[first] == reference[first])
            ++first;
        EXPECT_EQ(first, audio.size())
            << blockSize << "-frame blocks: first difference at frame " << first / 2;
    }
}

TEST_F(RenderTest, StateRoundTripsThroughTheAbi)
{
    auto source = activeInstance();
    ASSERT_TRUE(source);
    // Change the first control through a process call, as automation does.
    const ParamValue original = source->controller()->getParamNormalized(0);
    const ParamValue changed = original > 0.5 ? 0.25 : 0.75;
    source->setParameter(0, changed);
    RenderOptions options;
    options.tailFrames = 256;
    render(*source, {}, options);

    std::vector<uint8_t> saved;
    ASSERT_TRUE(source->saveState(saved));
    ASSERT_GE(saved.size(), 10u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(saved[static_cast<size_t>(i)], 0) << "header byte " << i;

    auto target = newInstance();
    ASSERT_TRUE(target);
    std::vector<uint8_t> fresh;
    ASSERT_TRUE(target->saveState(fresh));
    EXPECT_EQ(fresh.size(), saved.size());
    EXPECT_NE(fresh, saved);

    ASSERT_TRUE(target->loadState(saved));
    std::vector<uint8_t> again;
    ASSERT_TRUE(target->saveState(again));
    EXPECT_EQ(again, saved);
    EXPECT_NEAR(target->controller()->getParamNormalized(0), changed, 1e-6);
}

TEST_F(RenderTest, TruncatedStateIsRefusedAndTheInstanceStillPlays)
{
    auto instance = activeInstance();
    ASSERT_TRUE(instance);
    std::vector<uint8_t> saved;
    ASSERT_TRUE(instance->saveState(saved));
    // The controls and bypass fill the first 758 bytes; what follows is optional.
    for (size_t cut : {size_t(0), size_t(3), size_t(757)})
    {
        std::vector<uint8_t> shortState(saved.begin(), saved.begin() + static_cast<long>(cut));
        EXPECT_FALSE(instance->loadState(shortState)) << cut;
    }
    ASSERT_TRUE(instance->loadState(saved));
    RenderOptions options;
    options.tailFrames = at(0.3);
    const LevelStats level = measure(render(*instance, {{0, 0x90, 67, 110}}, options));
    EXPECT_TRUE(level.finite);
    EXPECT_GT(level.rms, 1e-3);
}

} // namespace
} // namespace zarn::host::test
