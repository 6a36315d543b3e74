// The module's VST 2.4 entry, driven as a VST 2 host drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/module/ModuleFixture.h"
#include "tools/hostlib/Renderer.h"
#include "tools/hostlib/Vst2Plugin.h"

namespace zarn::host::test {
namespace {

using namespace zarn::vst2;

// Loads the bundle through the host library's VST 2 loader. A failed load is a non-fatal failure
// that prints the loader's error, and the null pointer is still returned, so each test can stop at
// its own ASSERT_TRUE.
std::unique_ptr<Vst2Plugin> loadVst2(Vst2Plugin::Options options = {})
{
    std::string error;
    auto plugin = Vst2Plugin::load(bundlePath(), options, error);
    EXPECT_TRUE(plugin) << error;
    return plugin;
}

// Renders `seconds` of audio in blocks; `midi` goes with the first block.
std::vector<float> play(Vst2Plugin& plugin, const std::vector<VstMidiEvent>& midi, double seconds,
                        int32_t block = 512)
{
    // Frames at a fixed 44100 Hz, truncated: 0.2 s gives 8820 frames, played as 17 blocks of 512
    // and a last block of 116.
    const int32_t total = static_cast<int32_t>(seconds * 44100.0);
    std::vector<float> interleaved;
    // Both channel buffers are sized for a full block and reused, so a short last block fills only
    // its first n frames.
    std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
    for (int32_t done = 0; done < total; done += block)
    {
        // The events go out only before the first block, so their frame offsets count from the
        // start of this call's audio.
        if (done == 0 && !midi.empty())
            plugin.sendMidi(midi);
        const int32_t n = std::min(block, total - done);
        plugin.processReplacing(left.data(), right.data(), n);
        // Frames are stored left then right, so frame f sits at indices 2f and 2f+1. That is why
        // the tests below give sample positions as twice the frame count.
        for (int32_t i = 0; i < n; ++i)
        {
            interleaved.push_back(left[static_cast<size_t>(i)]);
            interleaved.push_back(right[static_cast<size_t>(i)]);
        }
    }
    return interleaved;
}

TEST(Vst2EntryTest, EffectRecordDescribesAStereoSynthWithChunks)
{
    auto plugin = loadVst2();
    ASSERT_TRUE(plugin);
    const AEffect* fx = plugin->effect();
    EXPECT_EQ(fx->magic, fourCC('V', 's', 't', 'P'));
    EXPECT_EQ(fx->uniqueID, fourCC('M', '2', 'v', '3'));
    EXPECT_EQ(fx->uniqueID, 0x4D327633);
    EXPECT_EQ(fx->numInputs, 0);
    EXPECT_EQ(fx->numOutputs, 2);
    // Only these three flags are masked in, so any other flag the entry sets does not fail the
    // test.
    EXPECT_EQ(fx->flags & (effFlagsIsSynth | effFlagsProgramChunks | effFlagsCanReplacing),
              effFlagsIsSynth | effFlagsProgramChunks | effFlagsCanReplacing);
    EXPECT_EQ(fx->flags & effFlagsHasEditor, effFlagsHasEditor); // the same editor as for VST 3 hosts
    EXPECT_GT(fx->numParams, 0);
    EXPECT_GE(fx->numPrograms, 1);
    EXPECT_TRUE(fx->processReplacing && fx->setParameter && fx->getParameter);

    EXPECT_EQ(plugin->text(effGetEffectName), "Zarn_0_9_1");
    EXPECT_EQ(plugin->text(effGetProductString), "Zarn_0_9_1");
    EXPECT_EQ(plugin->text(effGetVendorString), "KestrunDSP");
    EXPECT_EQ(plugin->dispatch(effGetVendorVersion), fx->version);
    EXPECT_EQ(plugin->dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(plugin->dispatch(effGetPlugCategory), kPlugCategSynth);
    // The third string names something the entry must answer 0 to, just as it must for an unknown
    // opcode such as 9999.
    char receive[] = "receiveVstEvents", receiveMidi[] = "receiveVstMidiEvent", other[] = "sendVstEvents";
    EXPECT_EQ(plugin->dispatch(effCanDo, 0, 0, receive), 1);
    EXPECT_EQ(plugin->dispatch(effCanDo, 0, 0, receiveMidi), 1);
    EXPECT_EQ(plugin->dispatch(effCanDo, 0, 0, other), 0);
    EXPECT_EQ(plugin->dispatch(9999), 0);
}

TEST(Vst2EntryTest, HostReportingVersionZeroGetsNoEffect)
{
    Vst2Plugin::Options options;
    options.hostVersion = 0;
    std::string error;
    EXPECT_FALSE(Vst2Plugin::load(bundlePath(), options, error));
}

TEST(Vst2EntryTest, ParameterTextsFitTheFixedSizes)
{
    auto plugin = loadVst2();
    ASSERT_TRUE(plugin);
    for (int32_t i = 0; i < plugin->effect()->numParams; ++i)
    {
        // For every parameter index, each of the three texts must fit within kVstMaxParamStrLen
        // characters.
        for (int32_t opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay})
            EXPECT_LE(plugin->text(opcode, i).size(), size_t(kVstMaxParamStrLen)) << "parameter " << i;
    }
    // Indices just outside the range, -1 and numParams, give an empty text.
    EXPECT_EQ(plugin->text(effGetParamName, -1), "");
    EXPECT_EQ(plugin->text(effGetParamName, plugin->effect()->numParams), "");
    EXPECT_LE(plugin->text(effGetProgramName).size(), size_t(kVstMaxProgNameLen));
    EXPECT_FALSE(plugin->text(effGetProgramName).empty());
}

TEST(Vst2EntryTest, ParametersAreNormalizedValues)
{
    auto plugin = loadVst2();
    ASSERT_TRUE(plugin);
    AEffect* fx = plugin->effect();
    fx->setParameter(fx, 0, 0.25f);
    EXPECT_FLOAT_EQ(fx->getParameter(fx, 0), 0.25f);
    // Values above 1 are clamped, so writing 7.0 reads back as 1.0.
    fx->setParameter(fx, 0, 7.0f);
    EXPECT_FLOAT_EQ(fx->getParameter(fx, 0), 1.0f);
    fx->setParameter(fx, fx->numParams, 0.5f); // ignored
    // Reading an index outside the range, on either side, gives 0.
    EXPECT_EQ(fx->getParameter(fx, fx->numParams), 0.0f);
    EXPECT_EQ(fx->getParameter(fx, -1), 0.0f);
}

TEST(Vst2EntryTest, ChunkCarriesTheHostStateAndRoundTrips)
{
    auto source = loadVst2();
    ASSERT_TRUE(source);
    AEffect* fx = source->effect();
    // The new value always lies on the other side of 0.5 from the current one, so the round trip
    // cannot pass with the parameter left as it was: from 0.6 it writes 0.25, from 0.3 it writes
    // 0.75.
    const float changed = fx->getParameter(fx, 0) > 0.5f ? 0.25f : 0.75f;
    fx->setParameter(fx, 0, changed);

    void* data = nullptr;
    // The entry returns the byte count and stores a pointer to its chunk in data. The bytes are
    // copied into a vector at once, so the later comparisons use this snapshot.
    const intptr_t size = source->dispatch(effGetChunk, 0, 0, &data);
    ASSERT_GE(size, 10);
    ASSERT_TRUE(data);
    const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);

    // The same bytes a VST 3 host saves.
    std::string error;
    auto module = PluginModule::load(bundlePath(), error);
    ASSERT_TRUE(module) << error;
    auto vst3 = PluginInstance::create(*module, *module->audioProcessorClass(), error);
    ASSERT_TRUE(vst3) << error;
    std::vector<uint8_t> vst3State;
    ASSERT_TRUE(vst3->saveState(vst3State));
    // The sizes must match before loading, and after loading the VST 3 controller must show the
    // changed value for parameter 0.
    EXPECT_EQ(vst3State.size(), chunk.size());
    ASSERT_TRUE(vst3->loadState(chunk));
    EXPECT_NEAR(vst3->controller()->getParamNormalized(0), changed, 1e-6);

    auto target = loadVst2();
    ASSERT_TRUE(target);
    AEffect* other = target->effect();
    // The size goes in the value argument and the bytes in the pointer, and an answer of 1 means
    // the chunk was taken.
    EXPECT_EQ(target->dispatch(effSetChunk, 0, size, const_cast<uint8_t*>(chunk.data())), 1);
    EXPECT_NEAR(other->getParameter(other, 0), changed, 1e-6);
    void* back = nullptr;
    const intptr_t backSize = target->dispatch(effGetChunk, 0, 0, &back);
    // A fresh instance given the chunk must hand back the same bytes, byte for byte.
    ASSERT_EQ(backSize, size);
    EXPECT_EQ(std::memcmp(back, chunk.data(), chunk.size()), 0);
}

TEST(Vst2EntryTest, NoteThroughProcessEventsRendersSound)
{
    auto plugin = loadVst2();
    ASSERT_TRUE(plugin);
    plugin->start(44100.0f, 512);
    const std::vector<float> silent = play(*plugin, {}, 0.2);
    EXPECT_LT(measure(silent).peak, 1e-6f);

    // A note-on for note 60 at velocity 100, at frame 100 of the first block.
    const std::vector<float> audio = play(*plugin, {Vst2Plugin::midiEvent(100, 0x90, 60, 100)}, 0.5);
    const LevelStats level = measure(audio);
    EXPECT_TRUE(level.finite);
    // Frame 100 on the 32-frame grid falls back to 96 (3 × 32), so the first 96 frames, which are
    // 192 interleaved samples, must stay silent.
    EXPECT_GT(level.rms, 1e-3);
    // Nothing before the event's frame (quantised to the processor's 32-frame grid).
    EXPECT_LT(measure(audio, 0, 2 * 96).peak, 1e-6f);
    // The plug-in asked the host for time information at least once while processing.
    EXPECT_GT(plugin->timeRequests, 0);

    // Note-off, then silence once the release is over.
    const std::vector<float> after = play(*plugin, {Vst2Plugin::midiEvent(0, 0x80, 60, 0)}, 4.0);
    // The last 2 × 22050 samples are the final 22050 frames, half a second at 44100 Hz, of the
    // four seconds after the note-off.
    EXPECT_LT(measure(after, after.size() - 2 * 22050).peak, 1e-4f);
}

TEST(Vst2EntryTest, BufferLargerThanTheBlockSizeKeepsLateEvents)
{
    auto plugin = loadVst2();
    ASSERT_TRUE(plugin);
    // The declared block is 64 frames, while play() hands over 256 at a time, so the entry has to
    // work through each buffer in slices.
    plugin->start(44100.0f, 64);
    // The note sits in the third 64-frame slice of a 256-frame buffer.
    const std::vector<float> audio = play(*plugin, {Vst2Plugin::midiEvent(150, 0x90, 72, 127)}, 0.3, 256);
    // Frame 150 falls back to 128 on the 32-frame grid, so frames 0 to 127 stay silent, and sound
    // is expected from frame 256 on.
    EXPECT_LT(measure(audio, 0, 2 * 128).peak, 1e-6f);
    EXPECT_GT(measure(audio, 2 * 256).rms, 1e-3);
}

TEST(Vst2EntryTest, SustainControllerReachesTheMappedParameter)
{
    auto plugin = loadVst2();
    ASSERT_TRUE(plugin);
    plugin->start(44100.0f, 512);
    // Controller 64 at 127 presses the pedal before the note-on. The note-off comes at frame 200,
    // inside the 4410 frames of this 0.1 s call.
    play(*plugin,
         {Vst2Plugin::midiEvent(0, 0xB0, 64, 127), Vst2Plugin::midiEvent(0, 0x90, 64, 100),
          Vst2Plugin::midiEvent(200, 0x80, 64, 0)},
         0.1);
    // With the pedal down the released note still sounds seconds later.
    const std::vector<float> held = play(*plugin, {}, 2.0);
    // The level is measured over the last half second of the two seconds after the release.
    EXPECT_GT(measure(held, held.size() - 2 * 22050).rms, 1e-4);
    // Controller 64 at 0 lifts the pedal, and the note must then fall below 1e-4 within four
    // seconds.
    const std::vector<float> lifted = play(*plugin, {Vst2Plugin::midiEvent(0, 0xB0, 64, 0)}, 4.0);
    EXPECT_LT(measure(lifted, lifted.size() - 2 * 22050).peak, 1e-4f);
}

TEST(Vst2EntryTest, SuspendedEffectOutputsSilence)
{
    auto plugin = loadVst2();
    ASSERT_TRUE(plugin);
    // The buffers start at 1.0, so any frame the entry leaves unwritten would show up. start() was
    // never called here.
    std::vector<float> left(256, 1.0f), right(256, 1.0f);
    plugin->processReplacing(left.data(), right.data(), 256);
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE(left[i] == 0.0f && right[i] == 0.0f) << i;
}

} // namespace
} // namespace zarn::host::test
