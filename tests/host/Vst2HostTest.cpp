// The VST 2.4 entry as its hosts drive it: block sizes a host may send, the program it
// selects again after a chunk, values the instrument changes itself, the shared factory.

#include "HostSupport.h"
#include "tests/support/Vst2Opened.h"
#include "vst2/Vst2Abi.h"
#include "vst3/IPluginFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

extern "C" zarn::vst2::AEffect* VSTPluginMain(zarn::vst2::HostCallback host);
extern "C" Steinberg::IPluginFactory* GetPluginFactory();

namespace zarn::hosttest {
namespace {

using namespace zarn::vst2;

int updateDisplayCalls = 0;
VstTimeInfo hostTime{};
// Each audioMasterAutomate: parameter index and value.
std::vector<std::pair<int32_t, float>> automated;

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float opt)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterGetTime)
        return reinterpret_cast<intptr_t>(&hostTime);
    if (opcode == audioMasterUpdateDisplay)
        ++updateDisplayCalls;
    if (opcode == audioMasterAutomate)
        automated.emplace_back(index, opt);
    return 0;
}

struct Effect
{
    explicit Effect(intptr_t blockSize = 512) : Effect(VSTPluginMain(&hostCallback), blockSize) {}
    Effect(AEffect* opened, intptr_t blockSize) : effect(opened)
    {
        EXPECT_NE(effect, nullptr);
        call(effSetSampleRate, 0, 0, nullptr, 44100.0f);
        call(effSetBlockSize, 0, blockSize);
    }
    ~Effect()
    {
        call(effMainsChanged, 0, 0);
        call(effClose, 0, 0);
    }
    intptr_t call(int32_t opcode, int32_t index, intptr_t value, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    // By the short name a host lists, or by the whole title (effGetParameterProperties).
    int32_t index(const std::string& name)
    {
        for (int32_t i = 0; i < effect->numParams; ++i)
        {
            char text[64] = {};
            call(effGetParamName, i, 0, text);
            VstParameterProperties properties{};
            call(effGetParameterProperties, i, 0, &properties);
            if (name == text || name == properties.label)
                return i;
        }
        ADD_FAILURE() << "no parameter " << name;
        return 0;
    }
    std::vector<float> values()
    {
        std::vector<float> all;
        for (int32_t i = 0; i < effect->numParams; ++i)
            all.push_back(effect->getParameter(effect, i));
        return all;
    }
    // One buffer with a note at its start; the peak of the buffer.
    double play(int32_t frames, int note = -1)
    {
        VstMidiEvent midi{};
        midi.type = kVstMidiType;
        midi.byteSize = sizeof midi;
        midi.midiData[0] = static_cast<char>(0x90);
        midi.midiData[1] = static_cast<char>(note);
        midi.midiData[2] = 100;
        std::vector<unsigned char> record(sizeof(VstEvents));
        auto* list = reinterpret_cast<VstEvents*>(record.data());
        list->numEvents = note >= 0 ? 1 : 0;
        list->events[0] = reinterpret_cast<VstEvent*>(&midi);
        call(effProcessEvents, 0, 0, list);
        std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
        float* outputs[2] = {left.data(), right.data()};
        effect->processReplacing(effect, nullptr, outputs, frames);
        double peak = 0.0;
        for (float s : left)
            peak = std::isfinite(s) ? std::fmax(peak, std::fabs(s)) : 1e30;
        return peak;
    }

    AEffect* effect = nullptr;
};

// Sizes beyond 1,048,576 frames (and 2^31, 2^32, which wrap to int32's sign or to 0)
// are no block size: they leave the last good one in place.
TEST(Vst2Host, BlockSizesOutOfRangeAreIgnored)
{
    for (const intptr_t size :
         {intptr_t{1} << 31, intptr_t{1} << 32, intptr_t{0}, intptr_t{-1}, (intptr_t{1} << 20) + 1})
    {
        Effect host(256);
        host.call(effSetBlockSize, 0, size);
        host.call(effSetBlockSizeAndSampleRate, 0, size, nullptr, 44100.0f);
        host.call(effMainsChanged, 0, 1);
        EXPECT_GT(host.play(512, 60), 0.0) << size;
        EXPECT_LT(host.play(512), 1e9) << size;
    }
    Effect smallest(1);
    smallest.call(effMainsChanged, 0, 1);
    EXPECT_GT(smallest.play(64, 60), 0.0);
}

// Hosts select the current program again after restoring a project's chunk.
TEST(Vst2Host, SelectingTheCurrentProgramKeepsTheRestoredChunk)
{
    std::vector<uint8_t> saved;
    float decay = 0.0f;
    {
        Effect source;
        const int32_t index = source.index("Decay");
        source.effect->setParameter(source.effect, index, 0.3f);
        void* data = nullptr;
        const intptr_t size = source.call(effGetChunk, 0, 0, &data);
        ASSERT_GT(size, 0);
        saved.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        decay = source.effect->getParameter(source.effect, index);
    }
    Effect target;
    ASSERT_EQ(target.call(effSetChunk, 0, static_cast<intptr_t>(saved.size()), saved.data()), 1);
    target.call(effSetProgram, 0, target.call(effGetProgram, 0, 0));
    EXPECT_NEAR(target.effect->getParameter(target.effect, target.index("Decay")), decay, 1e-5);
    void* data = nullptr;
    const intptr_t size = target.call(effGetChunk, 0, 0, &data);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size), saved);
}

// A random patch drawn by the instrument reaches the host's values, and the host is told.
TEST(Vst2Host, ValuesTheInstrumentChangesReachTheHost)
{
    Effect host;
    host.call(effMainsChanged, 0, 1);
    host.play(256);
    const std::vector<float> before = host.values();
    host.effect->setParameter(host.effect, host.index("randEnum"), 1.0f);
    host.play(256);
    const std::vector<float> after = host.values();
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i] ? 1 : 0;
    EXPECT_GT(changed, 20) << "a random patch changes most controls";

    updateDisplayCalls = 0;
    host.call(effGetProgram, 0, 0); // the host's UI thread calls again
    EXPECT_EQ(updateDisplayCalls, 1);
    host.call(effGetProgram, 0, 0);
    EXPECT_EQ(updateDisplayCalls, 1) << "once per change";
}

// A host that keeps no chunk keeps each parameter's value as getParameter reads it, and on
// reopening writes them all into a new instance. An action switch it turned on acts once: the
// host is told (as automation from the plug-in) and reads that the switch is off again, so
// the reopened instance holds every kept value: no random patch, no cleared route.
TEST(Vst2Host, AnActionSwitchTheHostTurnedOnReadsOffAndActsOnNothingOnReopening)
{
    std::vector<float> kept;
    {
        const PinnedRandom pinned(1); // a reopening at another time draws another patch
        Effect first;
        first.call(effMainsChanged, 0, 1);
        first.play(CVelmorSynthi::kAudioRunningFrames + 512); // past the start-up that drops dialogs
        for (const char* name : kActionSwitches)
        {
            SCOPED_TRACE(name);
            const int32_t index = first.index(name);
            first.effect->setParameter(first.effect, index, 1.0f);
            first.play(256);
            automated.clear();
            first.call(effGetProgram, 0, 0); // the host's UI thread calls again
            float told = -1.0f;
            for (const auto& [at, value] : automated)
                told = at == index ? value : told;
            EXPECT_EQ(told, 0.0f) << "the host is told the switch is off";
            EXPECT_EQ(first.effect->getParameter(first.effect, index), 0.0f);
        }
        kept = first.values();
    }

    const PinnedRandom pinned(2);
    Effect reopened;
    reopened.call(effMainsChanged, 0, 1);
    reopened.play(CVelmorSynthi::kAudioRunningFrames + 512);
    for (int32_t i = 0; i < reopened.effect->numParams; ++i)
        reopened.effect->setParameter(reopened.effect, i, kept[static_cast<size_t>(i)]);
    reopened.play(256);
    const std::vector<float> now = reopened.values();
    int moved = 0;
    for (size_t i = 0; i < now.size(); ++i)
        moved += now[i] != kept[i] ? 1 : 0;
    EXPECT_EQ(moved, 0) << "of " << now.size() << " parameter values";
}

// While suspended, no buffer carries the host's edits: a chunk asked for hands them to the
// instrument first. A switch that acted there reads off to the host as well as in the chunk.
TEST(Vst2Host, AnActionSwitchSetWhileSuspendedReadsOffOnceAChunkTookIt)
{
    Effect host; // never resumed
    const int32_t index = host.index("mod2ButtonEnum");
    host.effect->setParameter(host.effect, index, 1.0f);
    void* data = nullptr;
    ASSERT_GT(host.call(effGetChunk, 0, 0, &data), 0);
    EXPECT_EQ(host.effect->getParameter(host.effect, index), 0.0f);
    automated.clear();
    host.call(effGetProgram, 0, 0);
    ASSERT_EQ(automated.size(), 1u) << "the host is told the switch is off";
    EXPECT_EQ(automated[0], std::make_pair(index, 0.0f));
}

// A host's edits between two buffers are in a chunk saved before the next buffer takes them,
// for every kind of control: a new instance restored from it holds what the buffer played.
TEST(Vst2Host, EditsBetweenTwoBuffersAreInTheChunk)
{
    Effect host;
    host.call(effMainsChanged, 0, 1);
    host.play(256);
    const std::pair<const char*, float> edits[] = {
        {"VOLUME", 0.37f},   {"Fil 1 Res", 0.615f},          {"Fil 1 Cut", 0.4321f},
        {"Osc2 Oct", 0.75f}, {"Filter 1 Type Enum", 0.625f}, {"ChorusOnEnum", 1.0f}};
    for (const auto& [name, value] : edits)
        host.effect->setParameter(host.effect, host.index(name), value);
    void* data = nullptr;
    const intptr_t size = host.call(effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    const std::vector<unsigned char> saved(static_cast<unsigned char*>(data),
                                           static_cast<unsigned char*>(data) + size);
    host.play(256);
    const std::vector<float> played = host.values();

    Effect reopened;
    ASSERT_EQ(reopened.call(effSetChunk, 0, size, const_cast<unsigned char*>(saved.data())), 1);
    for (const auto& [name, value] : edits)
    {
        const int32_t index = host.index(name);
        // Within the fast taper's way back (a reopened chunk shows its value so at any time).
        EXPECT_NEAR(reopened.effect->getParameter(reopened.effect, index), played[static_cast<size_t>(index)],
                    1e-4)
            << name;
        EXPECT_NEAR(played[static_cast<size_t>(index)], value, 1e-4) << name;
    }
}

// A host's own automation, every control but the action switches ramped together: the host
// is never told its writes back as automation (it would record them as the user's moves),
// whatever value plays instead. getParameter reads the value that plays.
TEST(Vst2Host, TheHostsOwnRampIsNeverToldBackAsAutomation)
{
    Effect host;
    host.call(effMainsChanged, 0, 1);
    host.play(256);
    std::set<int32_t> switches;
    for (const char* name : kActionSwitches)
        switches.insert(host.index(name));
    automated.clear();
    constexpr int kSteps = 1001;
    int answered = 0;
    for (int step = 0; step < kSteps; ++step)
    {
        const float value = static_cast<float>(step) / (kSteps - 1);
        for (int32_t i = 0; i < host.effect->numParams; ++i)
            if (switches.count(i) == 0)
                host.effect->setParameter(host.effect, i, value);
        host.play(64);
        host.call(effGetProgram, 0, 0); // the host's UI thread calls between buffers
        for (int32_t i = 0; i < host.effect->numParams; ++i)
            answered += switches.count(i) == 0 && host.effect->getParameter(host.effect, i) != value ? 1 : 0;
    }
    EXPECT_GT(answered, 0) << "ints and lists play whole values: the ramp is answered";
    EXPECT_EQ(automated.size(), 0u) << "first at parameter " << (automated.empty() ? -1 : automated[0].first);
}

// The instrument's own changes are the host's automation: the patch a switch draws, and a
// switch an older build's chunk holds on, restored off.
TEST(Vst2Host, TheInstrumentsOwnChangesAreToldAsAutomation)
{
    const PinnedRandom pinned;
    Effect host;
    host.call(effMainsChanged, 0, 1);
    host.play(256);
    const std::vector<float> before = host.values();
    const int32_t random = host.index("randEnum");
    host.effect->setParameter(host.effect, random, 1.0f);
    host.play(256);
    automated.clear();
    host.call(effGetProgram, 0, 0);
    const std::vector<float> after = host.values();
    std::set<int32_t> told;
    for (const auto& [index, value] : automated)
    {
        told.insert(index);
        EXPECT_EQ(value, after[static_cast<size_t>(index)]);
    }
    for (size_t i = 0; i < after.size(); ++i)
    {
        if (after[i] != before[i] && static_cast<int32_t>(i) != random)
        {
            EXPECT_EQ(told.count(static_cast<int32_t>(i)), 1u) << "parameter " << i << " of the drawn patch";
        }
    }
    EXPECT_EQ(told.count(random), 1u) << "the switch, off again";

    std::vector<unsigned char> older;
    {
        Instance instance;
        instance.synth().setPlainControlValue(static_cast<int32>(instance.id("saveEnum")), 1.0);
        instance.processor->refreshPublishedValues();
        test::MemoryStream stream;
        ASSERT_EQ(instance.processor->getState(&stream), kResultOk);
        older = stream.bytes;
    }
    ASSERT_EQ(host.call(effSetChunk, 0, static_cast<intptr_t>(older.size()), older.data()), 1);
    host.play(256);
    automated.clear();
    host.call(effGetProgram, 0, 0);
    const int32_t save = host.index("saveEnum");
    EXPECT_EQ(automated, (std::vector<std::pair<int32_t, float>>{{save, 0.0f}}));
    EXPECT_EQ(host.effect->getParameter(host.effect, save), 0.0f);
}

// A patch the instrument loads (its Load dialog, on the UI thread) reaches the host as the
// instrument's automation once the editor's timer asks for the restart: every value that
// changed, with its new value, and nothing again in the buffers after.
TEST(Vst2Host, APatchTheInstrumentLoadsIsToldAsAutomation)
{
    const PinnedRandom pinned;
    const ScratchPatch patch("zarn-vst2-patch");
    const char* path = patch.path;
    {
        Instance source;
        source.synth().randomizePatch();
        ASSERT_TRUE(source.synth().savePatchFile(path));
    }
    const test::Vst2Opened opened = test::openVst2Keeping(&hostCallback);
    Effect host(opened.effect, 512);
    CVelmorSynthi* synth = opened.synth;
    Processor* processor = opened.processor;
    ASSERT_NE(processor, nullptr);
    host.call(effMainsChanged, 0, 1);
    host.play(256);
    const std::vector<float> before = host.values();

    automated.clear();
    ASSERT_TRUE(synth->loadPatchFile(path));
    processor->receiveText("VSTGUITimerPing"); // the editor's timer, turned by effEditIdle
    host.call(effGetProgram, 0, 0);
    const std::vector<float> after = host.values();
    std::set<int32_t> told;
    for (const auto& [index, value] : automated)
    {
        EXPECT_TRUE(told.insert(index).second) << "parameter " << index << " told twice";
        EXPECT_EQ(value, after[static_cast<size_t>(index)]);
    }
    int changed = 0;
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i])
        {
            ++changed;
            EXPECT_EQ(told.count(static_cast<int32_t>(i)), 1u) << "parameter " << i << " of the loaded patch";
        }
    EXPECT_GT(changed, 20);
    EXPECT_EQ(static_cast<int>(told.size()), changed) << "values told that did not change";

    automated.clear();
    for (int n = 0; n < 4; ++n)
    {
        host.play(256);
        host.call(effGetProgram, 0, 0);
    }
    EXPECT_TRUE(automated.empty()) << "told again after the load";
}

// A number that is not finite is no value: a parameter keeps its value, the sample rate the
// last good one.
TEST(Vst2Host, NumbersThatAreNotFiniteChangeNoValue)
{
    const float refused[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()};
    {
        Effect host;
        host.call(effMainsChanged, 0, 1);
        host.play(256);
        const std::vector<float> before = host.values();
        for (const float value : refused)
            for (int32_t i = 0; i < host.effect->numParams; ++i)
                host.effect->setParameter(host.effect, i, value);
        EXPECT_EQ(host.values(), before);
        host.play(256);
        EXPECT_EQ(host.values(), before);
    }

    // A note rendered at the rate the host set last, whatever came after it.
    auto render = [](float laterRate) {
        const PinnedRandom pinned;
        Effect host;
        host.call(effSetSampleRate, 0, 0, nullptr, 48000.0f);
        host.call(effSetSampleRate, 0, 0, nullptr, laterRate);
        host.call(effSetBlockSizeAndSampleRate, 0, 512, nullptr, laterRate);
        host.call(effMainsChanged, 0, 1);
        host.play(512, 69);
        std::vector<float> left(2048), right(2048);
        float* outputs[2] = {left.data(), right.data()};
        host.effect->processReplacing(host.effect, nullptr, outputs, 2048);
        return left;
    };
    const std::vector<float> atTheRateSet = render(48000.0f);
    ASSERT_NE(atTheRateSet, render(44100.0f)) << "the rate shows in the samples";
    for (const float value : refused)
        EXPECT_EQ(render(value), atTheRateSet) << value;
}

// Instances come and go without making and destroying the process's factory.
TEST(Vst2Host, InstancesShareOneFactory)
{
    {
        Effect first;
    }
    Steinberg::IPluginFactory* factory = GetPluginFactory();
    ASSERT_NE(factory, nullptr);
    const Steinberg::uint32 references = factory->addRef();
    factory->release();
    factory->release();
    EXPECT_GE(references, 3u) << "the VST 2 entry holds the factory beside ours";
}

TEST(Vst2Host, EveryParameterHasItsOwnNameAndItsWholeTitle)
{
    // The titles a VST 3 host is shown, in the VST 2 order (the program is no parameter).
    std::vector<std::string> titles;
    {
        Instance instance;
        for (int32 i = 0; i < instance.processor->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            instance.processor->getParameterInfo(i, info);
            if ((info.flags & ParameterInfo::kIsProgramChange) == 0)
                titles.push_back(ascii(info.title));
        }
    }
    Effect host;
    ASSERT_EQ(host.effect->numParams, static_cast<int32_t>(titles.size()));
    std::set<std::string> names;
    for (int32_t i = 0; i < host.effect->numParams; ++i)
    {
        char name[64] = {};
        host.call(effGetParamName, i, 0, name);
        EXPECT_LE(std::strlen(name), static_cast<size_t>(kVstMaxParamStrLen));
        std::string shown = name; // as hosts show it: "Sustain " reads as "Sustain"
        while (!shown.empty() && shown.back() == ' ')
            shown.pop_back();
        EXPECT_TRUE(names.insert(shown).second)
            << "\"" << shown << "\" stands for two parameters, one is " << titles[static_cast<size_t>(i)];
        VstParameterProperties properties{};
        std::memset(&properties, 0x55, sizeof properties);
        ASSERT_EQ(host.call(effGetParameterProperties, i, 0, &properties), 1)
            << titles[static_cast<size_t>(i)];
        EXPECT_EQ(std::string(properties.label), titles[static_cast<size_t>(i)]);
        EXPECT_EQ(properties.flags, 0) << "nothing else is announced";
        EXPECT_EQ(std::string(properties.shortLabel, strnlen(properties.shortLabel, kVstMaxShortLabelLen)),
                  std::string(name).substr(0, kVstMaxShortLabelLen - 1));
    }
    VstParameterProperties outside{};
    EXPECT_EQ(host.call(effGetParameterProperties, host.effect->numParams, 0, &outside), 0);
    EXPECT_EQ(host.call(effGetParameterProperties, -1, 0, &outside), 0);
}

} // namespace
} // namespace zarn::hosttest
