// Engine figures: instance creation, and one second of audio at 44.1 kHz as a multiple
// of real time ("x_realtime") for 1, 4 and 12 voices on the start-up and a heavy sound.
#include "synth/VelmorSynthi.h"
#include "tests/synth/SynthTestSupport.h"

#include "platform/Denormals.h"
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRate = 44100;

void renderOneSecond(benchmark::State& state, bool heavy, int staggerFrames = 0)
{
    auto synth = zarn::synthtest::makePreparedSynth(kRate);
    if (heavy)
        zarn::synthtest::setHeavySound(*synth);
    const zarn::ScopedDenormalsOff denormalsOff;
    float in[2] = {0.0f, 0.0f};

    const int voices = static_cast<int>(state.range(0));
    for (int v = 0; v < voices; ++v)
    {
        synth->onNoteOn(0, 48 + 3 * v, 100);
        for (int i = 0; i < staggerFrames; ++i)
        {
            float out[2] = {0.0f, 0.0f};
            synth->processFrame(in, out, 2, 2);
        }
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kRate; ++i)
        {
            float out[2] = {0.0f, 0.0f};
            synth->processFrame(in, out, 2, 2);
            benchmark::DoNotOptimize(out);
        }
    }
    // Seconds of audio per second of work.
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FirstInstance(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto synth = std::make_unique<CVelmorSynthi>();
        benchmark::DoNotOptimize(synth.get());
    }
}

// With one instance alive, the shared wavetables are not built again.
void BM_SecondInstance(benchmark::State& state)
{
    auto first = std::make_unique<CVelmorSynthi>();
    for (auto _ : state)
    {
        auto second = std::make_unique<CVelmorSynthi>();
        benchmark::DoNotOptimize(second.get());
    }
}

void BM_StartupSound(benchmark::State& state)
{
    renderOneSecond(state, false);
}
void BM_HeavySound(benchmark::State& state)
{
    renderOneSecond(state, true);
}
// Notes a tenth of a second apart: the voices' envelopes differ, so voices share fewer of
// the per-sample powers and tangents than when all notes start together.
void BM_HeavySoundStaggered(benchmark::State& state)
{
    renderOneSecond(state, true, kRate / 10);
}

} // namespace

// Run once while no other instance is alive (the shared tables are freed with the last
// instance), so it pays for the table build.
BENCHMARK(BM_FirstInstance)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecondInstance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupSound)->Arg(1)->Arg(4)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeavySound)->Arg(1)->Arg(4)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeavySoundStaggered)->Arg(12)->Unit(benchmark::kMillisecond);
