// The render stage by stage and voice by voice: the heavy sound built up one stage at a
// time (oscillator slots, then filters, routes, effects) at twelve voices, so each
// stage's share is the step between neighbouring rows; and the cost curve from one to
// twelve voices of both benchmark sounds (and of the heavy one with a comb), notes together
// or 0.1 s apart. One second of audio at 44.1 kHz per iteration ("x_realtime" = seconds of
// audio per second of work).
#include "synth/VelmorSynthi.h"
#include "tests/synth/SynthTestSupport.h"

#include "platform/Denormals.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <mutex>

namespace {

constexpr int kRate = 44100;

enum Stage : int
{
    kOneSlot = 0, // the wavetable slot alone, no filter
    kThreeSlots,  // + the four-oscillator stack and FM
    kLadders,     // + both ladder filters
    kRoutes,      // + the five routes
    kEffects,     // + chorus and delay: the heavy sound
    kStageCount
};

void setStage(CVelmorSynthi& s, int stage)
{
    zarn::synthtest::setHeavySound(s);
    std::lock_guard<zarn::AudioLock> hold(s.audioLock);
    if (stage < kThreeSlots)
        s.osc2TypeEnum = s.osc3TypeEnum = 0;
    if (stage < kLadders)
        s.fil1TypeEnum = s.fil2TypeEnum = 0;
    if (stage < kRoutes)
        s.mod1SourceEnum = s.mod2SourceEnum = s.mod3SourceEnum = s.mod4SourceEnum = s.mod5SourceEnum = 0;
    if (stage < kEffects)
        s.chorusOnEnum = s.delayOnEnum = 0;
    s.applyAllControls();
}

void renderSecond(benchmark::State& state, CVelmorSynthi& synth, int voices, int staggerFrames)
{
    const zarn::ScopedDenormalsOff denormalsOff;
    float in[2] = {0.0f, 0.0f};
    float out[2] = {0.0f, 0.0f};
    for (int v = 0; v < voices; ++v)
    {
        synth.onNoteOn(0, 48 + 3 * v, 100);
        for (int i = 0; i < staggerFrames; ++i)
            synth.processFrame(in, out, 2, 2);
    }
    // As the adapter renders: sub-blocks of up to 32 frames.
    constexpr uint32_t kSubBlock = CPlugIn::kMaxSubBlockFrames;
    float left[kSubBlock];
    float right[kSubBlock];
    for (auto _ : state)
    {
        for (int done = 0; done < kRate; done += kSubBlock)
        {
            const uint32_t n = std::min<uint32_t>(kSubBlock, static_cast<uint32_t>(kRate - done));
            synth.processFrames(left, right, n);
            benchmark::DoNotOptimize(left);
            benchmark::DoNotOptimize(right);
        }
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void HeavyByStage(benchmark::State& state)
{
    auto synth = zarn::synthtest::makePreparedSynth(kRate);
    setStage(*synth, static_cast<int>(state.range(0)));
    renderSecond(state, *synth, 12, 0);
}

// The heavy sound with a tuned comb in place of its second ladder.
void HeavyWithComb(benchmark::State& state)
{
    auto synth = zarn::synthtest::makePreparedSynth(kRate);
    zarn::synthtest::setHeavySound(*synth);
    {
        std::lock_guard<zarn::AudioLock> hold(synth->audioLock);
        synth->fil2TypeEnum = 7;
        synth->applyAllControls();
    }
    renderSecond(state, *synth, 12, static_cast<int>(state.range(0)));
}

// range(0): voices; range(1): 0 start-up sound, 1 heavy; range(2): frames between notes.
void VoiceCurve(benchmark::State& state)
{
    auto synth = zarn::synthtest::makePreparedSynth(kRate);
    if (state.range(1) != 0)
        zarn::synthtest::setHeavySound(*synth);
    renderSecond(state, *synth, static_cast<int>(state.range(0)), static_cast<int>(state.range(2)));
}

} // namespace

BENCHMARK(HeavyByStage)
    ->DenseRange(kOneSlot, kStageCount - 1)
    ->ArgNames({"stage"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(HeavyWithComb)->Arg(0)->Arg(kRate / 10)->ArgNames({"stagger"})->Unit(benchmark::kMillisecond);
BENCHMARK(VoiceCurve)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 12, 1), {0, 1}, {0}})
    ->ArgsProduct({{12}, {1}, {kRate / 10}})
    ->ArgNames({"voices", "heavy", "stagger"})
    ->Unit(benchmark::kMillisecond);
