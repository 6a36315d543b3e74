// The figures of the whole product in one run, as a host pays for them: audio through the
// adapter in 256-frame blocks, instance creation, the apply-all update, a block carrying a
// change of every control, a level swept by automation against the same voices held still,
// host state both ways, memory per instance, and release tails against a held chord
// (denormals). scripts/bench-table.sh turns the JSON output into the
// README's table.

#include "framework/Processor.h"
#include "synth/VelmorSynthi.h"
#include "tests/support/HostDoubles.h"
#include "tests/support/HostedProcessor.h"
#include "tests/synth/SynthTestSupport.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include <vector>

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Steinberg::Vst::Mesk2VST3;

constexpr int32 kBlock = 256;
constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;

// ---- a host around one instance ----

class Instance
{
public:
    Instance() : host(kRate, kBlock), processor(host.get()) {}

    CVelmorSynthi& synth() const { return *static_cast<CVelmorSynthi*>(processor->getPlugIn()); }

    void process(IEventList* events = nullptr, IParameterChanges* changes = nullptr)
    {
        block.data.inputEvents = events;
        block.data.inputParameterChanges = changes;
        processor->process(block.data);
        benchmark::DoNotOptimize(block.left.data());
    }
    void play(int voices)
    {
        zarn::test::EventList notes;
        for (int v = 0; v < voices; ++v)
            notes.noteOn(0, static_cast<int16>(48 + 3 * v), 0.8f);
        process(&notes);
    }
    void release(int voices)
    {
        zarn::test::EventList notes;
        for (int v = 0; v < voices; ++v)
            notes.noteOff(0, static_cast<int16>(48 + 3 * v));
        process(&notes);
    }

    zarn::test::HostedProcessor host;
    Processor* processor;
    zarn::test::StereoBlock block{kBlock};
};

// Seconds of audio rendered per second of work.
void reportRealtime(benchmark::State& state, int64_t blocksPerIteration)
{
    const double seconds = static_cast<double>(state.iterations() * blocksPerIteration) * kBlock / kRate;
    state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Bytes of the anonymous mappings the process holds beside malloc's own (an engine maps
// its rings' block itself): every anonymous mapping but the heap and the stack, less what
// malloc mapped for large blocks.
size_t ownMappings()
{
    size_t bytes = 0;
    if (FILE* maps = std::fopen("/proc/self/maps", "r"))
    {
        char line[512];
        while (std::fgets(line, sizeof line, maps) != nullptr)
        {
            unsigned long from = 0;
            unsigned long to = 0;
            unsigned long inode = 0;
            int pathAt = 0;
            if (std::sscanf(line, "%lx-%lx %*s %*s %*s %lu %n", &from, &to, &inode, &pathAt) < 3)
                continue;
            const char* path = line + pathAt;
            if (inode == 0 && (*path == '\n' || *path == '\0'))
                bytes += to - from;
        }
        std::fclose(maps);
    }
    return bytes - mallinfo2().hblkhd;
}

// ---- instance creation ----

// Registered first and run once: it pays for the tables every later instance shares.
void FirstInstance(benchmark::State& state)
{
    for (auto _ : state)
    {
        Instance first;
        benchmark::DoNotOptimize(first.processor);
    }
}

void SecondInstance(benchmark::State& state)
{
    Instance first;
    for (auto _ : state)
    {
        Instance second;
        benchmark::DoNotOptimize(second.processor);
    }
}

// What a host pays for its second instance in a process that has made one so far: memory
// never touched before, so every page faults once. Run alone, in a process of its own
// (--benchmark_filter=SecondInstanceOnFreshPages), for the figure; `faults` counts the page
// faults of the one creation.
void SecondInstanceOnFreshPages(benchmark::State& state)
{
    Instance first;
    long faults = 0;
    for (auto _ : state)
    {
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const auto start = std::chrono::steady_clock::now();
        auto* second = new Instance;
        const auto end = std::chrono::steady_clock::now();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        benchmark::DoNotOptimize(second->processor);
        faults = after.ru_minflt - before.ru_minflt;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        delete second;
    }
    state.counters["faults"] = static_cast<double>(faults);
}

// Memory taken by one more instance while another holds the shared tables: its heap and
// the pages it maps itself.
void MemoryPerInstance(benchmark::State& state)
{
    Instance first;
    size_t bytes = 0;
    for (auto _ : state)
    {
        const size_t before = heapInUse() + ownMappings();
        auto* second = new Instance;
        bytes = heapInUse() + ownMappings() - before;
        delete second;
    }
    state.counters["MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// ---- audio ----

void Render(benchmark::State& state, bool heavy)
{
    Instance instance;
    if (heavy)
        zarn::synthtest::setHeavySound(instance.synth());
    instance.play(static_cast<int>(state.range(0)));
    constexpr int64_t kBlocks = static_cast<int64_t>(kRate / kBlock); // about one second
    for (auto _ : state)
        for (int64_t b = 0; b < kBlocks; ++b)
            instance.process();
    reportRealtime(state, kBlocks);
}
void LightSound(benchmark::State& state)
{
    Render(state, false);
}
void HeavySound(benchmark::State& state)
{
    Render(state, true);
}

// A sound paced as an audio callback gets it: one block every 256 / 44.1 kHz = 5.8 ms, the
// caches left cold between blocks (another program's working set run through them, as a host
// and its other plug-ins would). Only the blocks are timed; x_realtime is the block's period
// over its CPU time. range(0): voices; range(1): 1 for the heavy sound.
void PacedSound(benchmark::State& state)
{
    constexpr int kPacedBlocks = 64;
    const auto period = std::chrono::duration<double>(kBlock / kRate);
    Instance instance;
    if (state.range(1) != 0)
        zarn::synthtest::setHeavySound(instance.synth());
    instance.play(static_cast<int>(state.range(0)));
    std::vector<char> other(16u << 20, 1);
    double busy = 0.0;
    for (auto _ : state)
    {
        busy = 0.0;
        auto next = std::chrono::steady_clock::now();
        for (int b = 0; b < kPacedBlocks; ++b)
        {
            for (size_t i = 0; i < other.size(); i += 64)
                other[i] = static_cast<char>(other[i] + 1);
            benchmark::ClobberMemory();
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            while (std::chrono::steady_clock::now() < next)
            {}
            const auto start = std::chrono::steady_clock::now();
            instance.process();
            busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.SetIterationTime(busy);
    }
    state.counters["x_realtime"] = period.count() * kPacedBlocks / busy;
}

// The heavy sound at 12 voices in the variants its target names. range(0): filter 2 a comb in
// place of the ladder; range(1): the notes 0.1 s (4410 frames) apart instead of together.
void HeavySoundAt12(benchmark::State& state)
{
    constexpr int kVoices = 12;
    constexpr int kApart = static_cast<int>(kRate / 10);
    Instance instance;
    CVelmorSynthi& s = instance.synth();
    zarn::synthtest::setHeavySound(s);
    if (state.range(0) != 0)
    {
        std::lock_guard<zarn::AudioLock> hold(s.audioLock);
        s.fil2TypeEnum = 7;
        s.applyAllControls();
    }
    if (state.range(1) == 0)
    {
        instance.play(kVoices);
    }
    else
    {
        // each note in the block that holds its frame, at its offset there
        int next = 0;
        for (int start = 0; next < kVoices; start += kBlock)
        {
            zarn::test::EventList notes;
            for (; next < kVoices && next * kApart < start + kBlock; ++next)
                notes.noteOn(next * kApart - start, static_cast<int16>(48 + 3 * next), 0.8f);
            instance.process(&notes);
        }
    }
    constexpr int64_t kBlocks = static_cast<int64_t>(kRate / kBlock);
    for (auto _ : state)
        for (int64_t b = 0; b < kBlocks; ++b)
            instance.process();
    reportRealtime(state, kBlocks);
}

// Twelve held voices of the start-up sound while a host's automation lane moves oscillator
// 1's volume at 4 Hz, one point per block (-20 .. 0 dB), against the same voices held still
// at the lane's middle. range(0): 1 for the lane.
void SweptLevel(benchmark::State& state)
{
    constexpr ParamID kOsc1Volume = 65; // osc1VoldB, -60 .. 12 dB
    const auto normalized = [](double dB) {
        return (dB + 60.0) / 72.0;
    };
    const bool swept = state.range(0) != 0;
    const auto at = [&](double dB) {
        zarn::test::BasicParameterChanges<1> lane;
        int32 index = 0;
        int32 point = 0;
        lane.addParameterData(kOsc1Volume, index)->addPoint(0, normalized(dB), point);
        return lane;
    };
    Instance instance;
    zarn::test::BasicParameterChanges<1> middle = at(-10.0);
    instance.process(nullptr, &middle);
    if (std::fabs(instance.synth().osc1VoldB + 10.0) > 1e-6)
        state.SkipWithError("the lane does not reach oscillator 1's volume");
    instance.play(12);
    constexpr int64_t kBlocks = static_cast<int64_t>(kRate / kBlock); // about one second
    int64_t block = 0;
    for (auto _ : state)
        for (int64_t b = 0; b < kBlocks; ++b, ++block)
        {
            if (!swept)
            {
                instance.process();
                continue;
            }
            const double seconds = static_cast<double>(block * kBlock) / kRate;
            zarn::test::BasicParameterChanges<1> lane =
                at(-10.0 + 10.0 * std::sin(2.0 * kPi * 4.0 * seconds));
            instance.process(nullptr, &lane);
        }
    reportRealtime(state, kBlocks);
}

// Thirty seconds of a held four-note chord, chorus and delay on.
constexpr int64_t kThirtySeconds = static_cast<int64_t>(30 * kRate / kBlock);

void prepareTails(Instance& instance)
{
    CVelmorSynthi& s = instance.synth();
    std::lock_guard<zarn::AudioLock> hold(s.audioLock);
    s.chorusOnEnum = 1;
    s.delayOnEnum = 1;
    s.delayFeedback = 0.6;
    s.ampEnvRel = 2.0;
    s.applyAllControls();
}

void HeldChord30s(benchmark::State& state)
{
    Instance instance;
    prepareTails(instance);
    instance.play(4);
    for (auto _ : state)
        for (int64_t b = 0; b < kThirtySeconds; ++b)
            instance.process();
    reportRealtime(state, kThirtySeconds);
}

// The same chord released: envelopes, filters, chorus and delay decay towards zero, where
// numbers turn subnormal unless the audio path flushes them.
void ReleaseTails30s(benchmark::State& state)
{
    Instance instance;
    prepareTails(instance);
    for (auto _ : state)
    {
        state.PauseTiming();
        instance.play(4);
        for (int b = 0; b < 40; ++b)
            instance.process();
        instance.release(4);
        state.ResumeTiming();
        for (int64_t b = 0; b < kThirtySeconds; ++b)
            instance.process();
    }
    reportRealtime(state, kThirtySeconds);
}

// Twelve held voices with the tail settings: the yardstick for the silence below.
void HeldChord12Voices30s(benchmark::State& state)
{
    Instance instance;
    prepareTails(instance);
    instance.play(12);
    for (auto _ : state)
        for (int64_t b = 0; b < kThirtySeconds; ++b)
            instance.process();
    reportRealtime(state, kThirtySeconds);
}

// After the tails: every voice idle and the delay's repeats and high-pass decayed to zero
// (about ten minutes at this feedback with denormals flushed); what an instance costs
// doing nothing.
void SilenceAfterTails30s(benchmark::State& state)
{
    Instance instance;
    prepareTails(instance);
    instance.play(12);
    for (int b = 0; b < 40; ++b)
        instance.process();
    instance.release(12);
    // Until the engine reports its silent state (or an hour of audio at most).
    for (int64_t b = 0; b < 120 * kThirtySeconds && !instance.synth().isIdle(); ++b)
        instance.process();
    state.counters["idle"] = instance.synth().isIdle() ? 1.0 : 0.0;
    for (auto _ : state)
        for (int64_t b = 0; b < kThirtySeconds; ++b)
            instance.process();
    reportRealtime(state, kThirtySeconds);
}

// An instance created after every earlier one was destroyed: the tables stay built for
// the module's life, so only the first instance of a rate pays for them.
void InstanceAfterAllClosed(benchmark::State& state)
{
    {
        Instance earlier;
    }
    for (auto _ : state)
    {
        Instance again;
        benchmark::DoNotOptimize(again.processor);
    }
}

// ---- controls and state ----

// A level and an envelope time change every time, so the update cannot skip its power laws.
void ApplyAllUpdate(benchmark::State& state)
{
    Instance instance;
    CVelmorSynthi& synth = instance.synth();
    bool flip = false;
    for (auto _ : state)
    {
        flip = !flip;
        synth.osc1VoldB = flip ? -6.0 : -3.0;
        synth.ampEnvAtt = flip ? 0.02 : 0.03;
        synth.applyAllControls();
    }
}

// A change of every control, values alternating between two rounds.
class EveryControl : public zarn::test::StackObject<IParameterChanges>
{
public:
    explicit EveryControl(int32 controls) : queues(static_cast<size_t>(controls)) {}
    void nextRound()
    {
        ++round;
        for (size_t i = 0; i < queues.size(); ++i)
        {
            zarn::test::ValueQueue& q = queues[i];
            q.id = static_cast<ParamID>(i);
            q.count = 1;
            q.values[0] = (round % 2 == 0) ? 0.25 : 0.3;
        }
    }
    int32 getParameterCount() override { return static_cast<int32>(queues.size()); }
    IParamValueQueue* getParameterData(int32 index) override { return &queues[static_cast<size_t>(index)]; }
    IParamValueQueue* addParameterData(const ParamID&, int32&) override { return nullptr; }

private:
    std::vector<zarn::test::ValueQueue> queues;
    int64_t round = 0;
};

// One block in which the host moves every control: the changes, their updates, the audio.
void EveryControlInOneBlock(benchmark::State& state)
{
    Instance instance;
    const int32 controls = instance.synth().controls.count();
    EveryControl changes(controls);
    instance.play(12);
    for (auto _ : state)
    {
        changes.nextRound();
        instance.process(nullptr, &changes);
    }
    state.counters["changes"] = controls;
}

// EveryControlInOneBlock's audio alone: one of its two patches (the argument: after one or
// two rounds of changes), its blocks without changes. EveryControlInOneBlock less the mean
// of the two and EveryControlWithoutAudio is what the changes cost the render.
void EveryControlsPatchAlone(benchmark::State& state)
{
    Instance instance;
    EveryControl changes(instance.synth().controls.count());
    instance.play(12);
    for (int64_t r = 0; r < state.range(0); ++r)
    {
        changes.nextRound();
        instance.process(nullptr, &changes);
    }
    for (auto _ : state)
        instance.process();
}

// EveryControlInOneBlock's changes alone: a block without frames carries them, so what is
// measured is the parameter path, the update and the values reported back, no audio.
void EveryControlWithoutAudio(benchmark::State& state)
{
    Instance instance;
    EveryControl changes(instance.synth().controls.count());
    instance.play(12);
    instance.block.data.numSamples = 0;
    for (auto _ : state)
    {
        changes.nextRound();
        instance.process(nullptr, &changes);
    }
}

// The start-up sound at 12 voices with every control automated, in 64-frame blocks.
void EveryControlAutomated(benchmark::State& state)
{
    constexpr int32 kFrames = 64;
    Instance instance;
    EveryControl changes(instance.synth().controls.count());
    instance.play(12);
    instance.block.data.numSamples = kFrames;
    constexpr int64_t kBlocks = static_cast<int64_t>(kRate / kFrames); // about one second
    for (auto _ : state)
        for (int64_t b = 0; b < kBlocks; ++b)
        {
            changes.nextRound();
            instance.process(nullptr, &changes);
        }
    const double seconds = static_cast<double>(state.iterations() * kBlocks) * kFrames / kRate;
    state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

void GetState(benchmark::State& state)
{
    Instance instance;
    for (auto _ : state)
    {
        zarn::test::MemoryStream out;
        out.bytes.reserve(1024);
        instance.processor->getState(&out);
        benchmark::DoNotOptimize(out.bytes.data());
    }
}

void SetState(benchmark::State& state)
{
    Instance instance;
    zarn::test::MemoryStream saved;
    instance.processor->getState(&saved);
    for (auto _ : state)
    {
        saved.position = 0;
        instance.processor->setState(&saved);
    }
}

} // namespace

BENCHMARK(FirstInstance)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SecondInstance)->Unit(benchmark::kMillisecond);
BENCHMARK(SecondInstanceOnFreshPages)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(InstanceAfterAllClosed)->Unit(benchmark::kMillisecond);
BENCHMARK(MemoryPerInstance)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(LightSound)->Arg(1)->Arg(4)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(HeavySound)->Arg(1)->Arg(4)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(HeavySoundAt12)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"comb", "apart"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PacedSound)
    ->ArgsProduct({{12}, {0, 1}})
    ->ArgNames({"voices", "heavy"})
    ->Iterations(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SweptLevel)->Arg(0)->Arg(1)->ArgName("swept")->Unit(benchmark::kMillisecond);
BENCHMARK(HeldChord30s)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ReleaseTails30s)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(HeldChord12Voices30s)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(SilenceAfterTails30s)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyAllUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(EveryControlInOneBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK(EveryControlsPatchAlone)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(EveryControlWithoutAudio)->Unit(benchmark::kMicrosecond);
BENCHMARK(EveryControlAutomated)->Unit(benchmark::kMillisecond);
BENCHMARK(GetState)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetState)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
