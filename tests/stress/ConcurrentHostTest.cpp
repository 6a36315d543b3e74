// Host threads around one instance or two, as a DAW drives them: the audio thread plays notes and
// automation block after block while the UI thread restores states, recalls the factory
// preset, saves states, re-runs the processing set-up and resyncs the parameters for the
// editor. Run under ThreadSanitizer (scripts/run-sanitizers.sh thread) this proves the hand-over; in
// any build it proves that nothing crashes, the audio stays finite and every saved state
// is one that restores.

#include "framework/Processor.h"
#include "synth/VelmorSynthi.h"
#include "tests/support/HostDoubles.h"
#include "tests/support/HostedProcessor.h"
#include "tests/support/ScratchPatch.h"
#include "tests/support/Vst2Opened.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Steinberg::Vst::Mesk2VST3;

constexpr int32 kBlock = 256;
constexpr double kRate = 44100.0;

// ZARN_STRESS_SECONDS sets the run time (the sanitizer run uses ten seconds).
std::chrono::milliseconds stressTime()
{
    const char* text = std::getenv("ZARN_STRESS_SECONDS");
    const double seconds = text != nullptr ? std::atof(text) : 2.0;
    return std::chrono::milliseconds(static_cast<long>(1000.0 * (seconds > 0.0 ? seconds : 2.0)));
}

struct AudioThreadResult
{
    long blocks = 0;
    long nonFiniteBlocks = 0;
};

// The host's audio thread: a rolling chord, a sweep over every control, pedal and
// pitch-bend moves, and a tempo that drifts.
void playBlocks(Processor& processor, const std::atomic<bool>& stop, AudioThreadResult& result)
{
    zarn::test::StereoBlock block(kBlock);
    ProcessContext context{};
    context.state = ProcessContext::kTempoValid;
    block.data.processContext = &context;
    const int32 controls = processor.getPlugIn()->controls.count();
    for (long n = 0; !stop.load(std::memory_order_relaxed); ++n)
    {
        zarn::test::EventList events;
        zarn::test::ParameterChanges changes;
        const int16 pitch = static_cast<int16>(36 + (n * 7) % 48);
        events.noteOn(static_cast<int32>(n % kBlock), pitch, 0.7f);
        events.noteOff(static_cast<int32>((n * 13) % kBlock), static_cast<int16>(36 + ((n - 5) * 7) % 48));
        changes.set(static_cast<ParamID>(n % controls), 0.5 + 0.5 * std::sin(0.05 * static_cast<double>(n)));
        changes.set(static_cast<ParamID>((n * 31) % controls), static_cast<double>(n % 3) / 2.0);
        changes.set(kPitchBendId, 0.5 + 0.25 * std::sin(0.01 * static_cast<double>(n)));
        changes.set(kSustainPedalId, (n / 50) % 2 == 0 ? 0.0 : 1.0);
        context.tempo = 90.0 + static_cast<double>(n % 60);
        block.data.inputEvents = &events;
        block.data.inputParameterChanges = &changes;
        processor.process(block.data);
        for (int32 i = 0; i < kBlock; ++i)
            if (!std::isfinite(block.left[static_cast<size_t>(i)]) ||
                !std::isfinite(block.right[static_cast<size_t>(i)]))
            {
                ++result.nonFiniteBlocks;
                break;
            }
        ++result.blocks;
        // A device thread waits for its next period between blocks; without that pause the
        // UI thread could starve on the lock it shares with a thread that never lets go.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

TEST(ConcurrentHost, UiCallsDuringAudioKeepInstanceConsistent)
{
    zarn::test::HostedProcessor host(kRate, kBlock);
    Processor* processor = host.get();
    ASSERT_NE(processor->getPlugIn(), nullptr);
    ProcessSetup setup{kRealtime, kSample32, kBlock, kRate};

    zarn::test::MemoryStream initial;
    ASSERT_EQ(processor->getState(&initial), kResultOk);

    std::atomic<bool> stop{false};
    AudioThreadResult audio;
    std::thread audioThread(playBlocks, std::ref(*processor), std::cref(stop), std::ref(audio));

    long rounds = 0;
    long refusedStates = 0;
    const auto end = std::chrono::steady_clock::now() + stressTime();
    while (std::chrono::steady_clock::now() < end)
    {
        switch (rounds % 5)
        {
        case 0:
        {
            zarn::test::MemoryStream restore(initial.bytes);
            EXPECT_EQ(processor->setState(&restore), kResultOk);
            break;
        }
        case 1:
            processor->setParamNormalized(kFactoryPresetsId, 0.0);
            break;
        case 2:
        {
            // A state saved mid-performance must restore.
            zarn::test::MemoryStream saved;
            ASSERT_EQ(processor->getState(&saved), kResultOk);
            zarn::test::MemoryStream again(saved.bytes);
            if (processor->setState(&again) != kResultOk)
                ++refusedStates;
            break;
        }
        case 3:
            processor->setupProcessing(setup);
            processor->setActive(true);
            break;
        default:
            processor->getPlugIn()->requestGuiRefresh();
            processor->receiveText("VSTGUITimerPing");
            break;
        }
        ++rounds;
    }
    stop = true;
    audioThread.join();

    EXPECT_EQ(refusedStates, 0);
    EXPECT_EQ(audio.nonFiniteBlocks, 0);
    EXPECT_GT(audio.blocks, 0);
    EXPECT_GT(rounds, 5);
}

// getParamNormalized is answered on any thread: a worker reads every parameter while the UI
// thread writes them (as the host, as the editor does to the parameter itself, and through
// the resync). Under ThreadSanitizer a read of what only the UI thread may touch is a report.
TEST(ConcurrentHost, ParameterValuesReadOnAnyThreadWhileTheUiThreadWritesThem)
{
    zarn::test::HostedProcessor host(kRate, kBlock);
    Processor* processor = host.get();
    ASSERT_NE(processor->getPlugIn(), nullptr);
    std::vector<ParamID> ids;
    for (int32 k = 0; k < processor->getParameterCount(); ++k)
    {
        ParameterInfo info{};
        ASSERT_EQ(processor->getParameterInfo(k, info), kResultOk);
        if (info.id != kFactoryPresetsId) // a program recall rewrites every control
            ids.push_back(info.id);
    }

    std::atomic<bool> stop{false};
    std::atomic<long> outOfRange{0};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        while (!stop.load(std::memory_order_relaxed))
            for (const ParamID id : ids)
            {
                const ParamValue value = processor->getParamNormalized(id);
                if (!(value >= 0.0 && value <= 1.0))
                    ++outOfRange;
                ++reads;
            }
    });
    // Writes go on until the reader is surely running beside them.
    for (int round = 0; round < 40 || reads.load() < 10000; ++round)
    {
        const ParamValue value = (round % 2) != 0 ? 0.75 : 0.25;
        for (const ParamID id : ids)
        {
            if ((round % 3) == 0)
            {
                if (Parameter* parameter = processor->getParameterObject(id))
                    parameter->setNormalized(value);
            }
            else
            {
                processor->setParamNormalized(id, value);
            }
        }
        processor->getPlugIn()->requestGuiRefresh();
        processor->receiveText("VSTGUITimerPing");
    }
    stop = true;
    reader.join();

    EXPECT_EQ(outOfRange.load(), 0);
    for (const ParamID id : ids)
    {
        if (const Parameter* parameter = processor->getParameterObject(id))
        {
            EXPECT_EQ(processor->getParamNormalized(id), parameter->getNormalized()) << id;
        }
    }
}

intptr_t vst2Host(zarn::vst2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == zarn::vst2::audioMasterVersion ? 2400 : 0;
}

// The VST 2 entry's audio thread renders buffers with the host's automation and sorts what
// each reports (the plug-in's own changes to tell as automation, its answers to the host's
// writes) while the UI thread loads patches, as the editor's Load does, and turns the editor's
// timer. Under ThreadSanitizer a read of what a patch load writes is a report.
TEST(ConcurrentHost, Vst2BuffersWhileTheInstrumentLoadsPatches)
{
    using namespace zarn::vst2;
    const zarn::test::ScratchPatch patches[2] = {zarn::test::ScratchPatch("zarn-stress-a"),
                                                 zarn::test::ScratchPatch("zarn-stress-b")};
    for (const auto& patch : patches)
    {
        zarn::test::HostedProcessor source(kRate, kBlock);
        auto* synth = static_cast<CVelmorSynthi*>(source.get()->getPlugIn());
        synth->randomizePatch();
        ASSERT_TRUE(synth->savePatchFile(patch.path));
    }
    const zarn::test::Vst2Opened opened = zarn::test::openVst2Keeping(&vst2Host);
    AEffect* effect = opened.effect;
    CVelmorSynthi* synth = opened.synth;
    Processor* processor = opened.processor;
    ASSERT_NE(processor, nullptr);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    effect->dispatcher(effect, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);

    std::atomic<bool> stop{false};
    std::atomic<long> buffers{0};
    std::thread audio([&] {
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        for (long n = 0; !stop.load(std::memory_order_relaxed); ++n)
        {
            for (int32_t i = 0; i < 8; ++i)
                effect->setParameter(
                    effect, static_cast<int32_t>((n * 7 + i * 13) % 60),
                    static_cast<float>(0.5 + 0.5 * std::sin(0.03 * static_cast<double>(n + i))));
            effect->processReplacing(effect, nullptr, outputs, kBlock);
            ++buffers;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    long loads = 0;
    const auto end = std::chrono::steady_clock::now() + stressTime();
    while (std::chrono::steady_clock::now() < end || buffers.load() < 100)
    {
        EXPECT_TRUE(synth->loadPatchFile(patches[loads % 2].path));
        processor->receiveText("VSTGUITimerPing");
        effect->dispatcher(effect, effGetProgram, 0, 0, nullptr, 0.0f);
        ++loads;
    }
    stop = true;
    audio.join();
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    EXPECT_GT(loads, 5);
}

// Instances on different audio threads share the process's random generator through
// their noise oscillators; each one's UI thread restores states meanwhile.
TEST(ConcurrentHost, TwoInstancesWithNoiseOnTwoAudioThreadsWhileTheirStatesLoad)
{
    constexpr ParamID kOscTypes[] = {48, 93, 94}; // "Osc 1/2/3 Type Enum"; item 4 of 6 is noise
    constexpr double kNoise = 4.0 / 5.0;
    struct Side
    {
        Processor* processor = nullptr;
        zarn::test::MemoryStream noiseState;
        AudioThreadResult audio;
        long loads = 0;
    } sides[2];
    for (Side& side : sides)
    {
        side.processor = new Processor;
        ASSERT_EQ(side.processor->initialize(nullptr), kResultOk);
        ProcessSetup setup{kRealtime, kSample32, kBlock, kRate};
        side.processor->setupProcessing(setup);
        side.processor->setActive(true);
        side.processor->setProcessing(true);
        zarn::test::StereoBlock block(kBlock);
        zarn::test::ParameterChanges noise;
        for (ParamID id : kOscTypes)
            noise.set(id, kNoise);
        block.data.inputParameterChanges = &noise;
        side.processor->process(block.data);
        ASSERT_EQ(side.processor->getState(&side.noiseState), kResultOk);
    }

    std::atomic<bool> stop{false};
    auto play = [&](Side& side) {
        zarn::test::StereoBlock block(kBlock);
        for (long n = 0; !stop.load(std::memory_order_relaxed); ++n)
        {
            zarn::test::EventList events;
            zarn::test::ParameterChanges noise;
            for (ParamID id : kOscTypes)
                noise.set(id, kNoise);
            events.noteOn(static_cast<int32>(n % kBlock), static_cast<int16>(48 + n % 24), 0.8f);
            events.noteOff(static_cast<int32>((n * 7) % kBlock), static_cast<int16>(48 + (n + 12) % 24));
            block.data.inputEvents = &events;
            block.data.inputParameterChanges = &noise;
            side.processor->process(block.data);
            for (float sample : block.left)
                if (!std::isfinite(sample))
                {
                    ++side.audio.nonFiniteBlocks;
                    break;
                }
            ++side.audio.blocks;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    auto load = [&](Side& side) {
        while (!stop.load(std::memory_order_relaxed))
        {
            zarn::test::MemoryStream restore(side.noiseState.bytes);
            EXPECT_EQ(side.processor->setState(&restore), kResultOk);
            zarn::test::MemoryStream saved;
            side.processor->getState(&saved);
            side.processor->receiveText("VSTGUITimerPing");
            ++side.loads;
        }
    };
    std::thread threads[] = {std::thread(play, std::ref(sides[0])), std::thread(play, std::ref(sides[1])),
                             std::thread(load, std::ref(sides[0])), std::thread(load, std::ref(sides[1]))};
    std::this_thread::sleep_for(stressTime());
    stop = true;
    for (std::thread& thread : threads)
        thread.join();

    for (Side& side : sides)
    {
        EXPECT_EQ(side.audio.nonFiniteBlocks, 0);
        EXPECT_GT(side.audio.blocks, 0);
        EXPECT_GT(side.loads, 0);
        side.processor->setProcessing(false);
        side.processor->setActive(false);
        side.processor->terminate();
        side.processor->release();
    }
}

} // namespace
