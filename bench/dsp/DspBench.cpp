// Nanoseconds per sample of each building block, driven the way the engine drives it
// (per-sample update where the engine calls one). Real-time multiple at 44.1 kHz is
// 22676 ns / the reported time.

#include "dsp/ExpEnvelope.h"
#include "dsp/FMOsc.h"
#include "dsp/FourTapChorus.h"
#include "dsp/HighPassDelay.h"
#include "dsp/ModMatrix.h"
#include "dsp/MoogLadder.h"
#include "dsp/NoiseOsc.h"
#include "dsp/SevenOsc.h"
#include "dsp/TunedComb.h"
#include "dsp/VoiceAmp.h"
#include "dsp/WaveTableOsc.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A band-limited-looking set of tables for every row: enough to exercise the reads.
struct BenchTables
{
    // Storage holds 38 rows of 36 tables of 512 samples each, and table (r, b) starts at (r * 36 +
    // b) * 512. For example, row 1, table 0 starts at 18432. Row 0 is allocated but never filled,
    // so sets[0] stays all null.
    BenchTables() : storage(std::size_t(38) * 36 * 512)
    {
        // Only rows 1 to 37 are filled, which are exactly the rows install reads: 1, 2 and 3 to
        // 37.
        for (int r = 1; r <= 37; ++r)
            for (int b = 0; b < 36; ++b)
            {
                double* t = &storage[(std::size_t(r) * 36 + b) * 512];
                for (int i = 0; i < 512; ++i)
                    t[i] = std::sin(2 * M_PI * i / 512) + 0.3 * std::sin(6 * M_PI * i / 512);
                // The pointers aim into storage, so storage must never be resized after
                // construction or they would dangle.
                sets[r][b] = t;
            }
        // The sine table is kept apart from storage as one pure cycle of 512 samples.
        for (int i = 0; i < 512; ++i)
            sine[i] = std::sin(2 * M_PI * i / 512);
    }

    // This works for any oscillator type with these four installers. Both CWaveTableOsc and
    // CSevenOsc go through it. Numbered table n comes from row n + 2, so n = 35 reads row 37, the
    // last filled row.
    template <class Osc>
    void install(Osc& osc) const
    {
        osc.installFirstWaveTable(sets[1]);
        osc.installSecondWaveTable(sets[2]);
        for (int n = 1; n <= 35; ++n)
            osc.installWaveTable(sets[n + 2], n);
        osc.installSineTable(sine);
    }

    std::vector<double> storage;
    // Zero-initialised, so every unfilled slot, including all of row 0, is null.
    const double* sets[38][36] = {};
    double sine[512];
};

// The function-local static is built on the first call only. Every later call, from any benchmark,
// shares that one instance.
const BenchTables& tables()
{
    static const BenchTables instance;
    return instance;
}

void WaveTableOsc(benchmark::State& state)
{
    auto osc = std::make_unique<CWaveTableOsc>();
    tables().install(*osc);
    osc->tableNumber = 5;
    // Argument 0 selects plain mode, 1 selects difference mode, and any other value selects
    // product mode. The registrations use 0, 1 and 2.
    switch (state.range(0))
    {
    case 0:
        osc->setPlainMode();
        break;
    case 1:
        osc->setDifferenceMode();
        break;
    default:
        osc->setProductMode();
        break;
    }
    osc->setSecondReadOffset(0.3);
    osc->baseFrequency = 220.0;
    osc->update();
    osc->start();
    // The unchanged frequency and offset are set again and update runs each sample. This keeps the
    // per-sample update cost inside every timed sample.
    for (auto _ : state)
    {
        osc->baseFrequency = 220.0;
        osc->setSecondReadOffset(0.3);
        osc->update();
        // DoNotOptimize keeps the rendered value from being discarded, so render cannot be
        // optimised away.
        benchmark::DoNotOptimize(osc->render(nullptr));
    }
}
BENCHMARK(WaveTableOsc)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"mode"});

void FMOsc(benchmark::State& state)
{
    auto fm = std::make_unique<CFMOsc>();
    // The FM oscillator is given only the sine table, not the row sets.
    fm->installSineTable(tables().sine);
    fm->setRatioNumerator(3);
    fm->setIndexAmount(0.5);
    fm->setBaseFrequency(220.0);
    fm->update();
    fm->start();
    for (auto _ : state)
    {
        fm->setBaseFrequency(220.0);
        fm->update();
        benchmark::DoNotOptimize(fm->render(nullptr));
    }
}
BENCHMARK(FMOsc);

// range(0) = 1: a route moves the pitch every sample (an LFO's vibrato)
void SevenOsc(benchmark::State& state)
{
    auto stack = std::make_unique<CSevenOsc>();
    tables().install(*stack);
    stack->tableNumber = 1;
    stack->setFrequencyAndSpread(220.0f, 0.6);
    stack->update();
    stack->start();
    // With vibrato off, update still runs every sample. The difference between the two runs is
    // therefore the cost of a pitch that actually moves.
    const bool vibrato = state.range(0) != 0;
    double phase = 0.0;
    for (auto _ : state)
    {
        if (vibrato)
        {
            // The phase climbs by 1e-4 per sample until it passes 1.0 (about 10,000 samples,
            // roughly 0.23 s at 44.1 kHz), then drops to 0. So pitchMod is a sawtooth from 0 to
            // about 0.01.
            phase = phase > 1.0 ? 0.0 : phase + 1e-4;
            stack->pitchMod = 0.01 * phase;
        }
        stack->update();
        benchmark::DoNotOptimize(stack->render(nullptr));
    }
}
BENCHMARK(SevenOsc)->Arg(0)->Arg(1)->ArgNames({"vibrato"});

// Twelve stacks on twelve notes, one vibrato shared through the pitch memo, as the
// engine's voices run them under a pitch route: retuned and read every frame. The time is
// one frame of all twelve; the item rate counts stack frames.
// range(0) = 1: the inners in lanes, entered and left every 32 frames as the voice loop
// takes them (where the processor has AVX2).
void SevenOscVoices(benchmark::State& state)
{
    // Lanes are used only when argument 1 is given and the processor reports AVX2. Otherwise
    // argument 1 runs the same scalar path as argument 0.
    const bool lanes = state.range(0) != 0 && __builtin_cpu_supports("avx2");
    constexpr int kVoices = 12;
    // The memo is declared before the stacks vector, so it is destroyed after every stack that
    // points to it.
    zarn::CSemitoneMemo memo;
    std::vector<std::unique_ptr<CSevenOsc>> stacks;
    for (int v = 0; v < kVoices; ++v)
    {
        auto stack = std::make_unique<CSevenOsc>();
        tables().install(*stack);
        stack->tableNumber = 1;
        stack->sharedPitch = &memo;
        // Voices are four steps per octave apart: v = 0 is 130.8 Hz, v = 4 is 261.6 Hz, and v = 11
        // is 130.8 × 2^2.75, about 880 Hz.
        stack->setFrequencyAndSpread(static_cast<float>(130.8 * std::pow(2.0, v / 4.0)), 0.5);
        stack->update();
        stack->start();
        stacks.push_back(std::move(stack));
    }
    double phase = 0.0;
    int frame = 0;
    for (auto _ : state)
    {
        // One phase advance per frame is shared by all twelve stacks, so they all get the same
        // pitchMod.
        phase = phase > 1.0 ? 0.0 : phase + 1e-4;
        // Entering lanes happens at frame 0 and leaving at frame 32. Both happen inside the timed
        // loop, so their cost is part of the result.
        if (lanes && frame == 0)
            for (auto& stack : stacks)
                stack->enterLanes();
        for (auto& stack : stacks)
        {
            stack->pitchMod = 0.01 * phase;
            // A stack in lanes renders its frame through renderLaneFrame and skips the scalar
            // updateInner and renderSample pair.
            if (stack->inLanes)
            {
                benchmark::DoNotOptimize(stack->renderLaneFrame(true, false));
                continue;
            }
            stack->updateInner();
            benchmark::DoNotOptimize(stack->renderSample(nullptr));
        }
        // The frame counter advances only when lanes are in use; without lanes it stays 0.
        if (lanes && ++frame == 32)
        {
            frame = 0;
            for (auto& stack : stacks)
                stack->leaveLanes();
        }
    }
    state.SetItemsProcessed(state.iterations() * kVoices);
}
BENCHMARK(SevenOscVoices)->Arg(0)->Arg(1)->ArgNames({"lanes"});

void NoiseOsc(benchmark::State& state)
{
    CNoiseOsc noise;
    noise.setColor(0.3);
    for (auto _ : state)
        benchmark::DoNotOptimize(noise.render());
}
BENCHMARK(NoiseOsc);

void MoogLadder(benchmark::State& state)
{
    CMoogLadder ladder;
    ladder.setResonance(0.7);
    ladder.cutoffInput = 1200.0;
    double x = 0.0;
    // range(0) = 1: the cutoff moves every sample (an envelope sweeping it)
    bool sweeping = state.range(0) != 0;
    // When sweeping, the offset rises by 0.001 per sample up to 24, which takes 24,000 samples,
    // then restarts at 0. Without sweeping it stays 0, but setCutoffMod and update are still
    // called every sample.
    double offset = 0.0;
    for (auto _ : state)
    {
        if (sweeping)
            offset = offset > 24.0 ? 0.0 : offset + 0.001;
        ladder.setCutoffMod(offset);
        ladder.update();
        // The input's sign is chosen from the previous output. This makes each call depend on the
        // one before it and keeps the input from being constant.
        x = ladder.process(x > 0 ? -0.5 : 0.5);
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(MoogLadder)->Arg(0)->Arg(1)->ArgNames({"sweep"});

void TunedComb(benchmark::State& state)
{
    auto comb = std::make_unique<CTunedComb>();
    comb->setFrequency(220.0);
    comb->setFeedback(0.8);
    comb->setFeedbackSign(1);
    double x = 0.0;
    for (auto _ : state)
    {
        // The pitch offset is set again every sample, as a per-sample call.
        comb->setPitchOffset(0.0);
        x = comb->process(x > 0 ? -0.5 : 0.5);
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(TunedComb);

void ExpEnvelope(benchmark::State& state)
{
    CExpEnvelope env;
    env.setAttackCurve(0.809);
    env.setAttackTime(0.01);
    env.setDecayTime(0.2);
    env.setSustain(0.5);
    env.setReleaseTime(0.3);
    env.noteOn();
    for (auto _ : state)
    {
        // The envelope is restarted whenever isActive reports false, so the loop keeps timing a
        // running envelope rather than an idle one.
        if (!env.isActive())
            env.noteOn();
        benchmark::DoNotOptimize(env.process());
    }
}
BENCHMARK(ExpEnvelope);

void VoiceAmp(benchmark::State& state)
{
    CVoiceAmp amp;
    amp.setGainDb(-3);
    amp.setPan(0.2);
    amp.setVelocityRangeDb(12);
    amp.setVelocity(100);
    double right = 0.0;
    for (auto _ : state)
    {
        // process returns one channel and writes the other through right. Both are passed to
        // DoNotOptimize.
        benchmark::DoNotOptimize(amp.process(0.5, right));
        benchmark::DoNotOptimize(right);
    }
}
BENCHMARK(VoiceAmp);

void FourTapChorus(benchmark::State& state)
{
    auto chorus = std::make_unique<CFourTapChorus>();
    chorus->setSampleRate(44100);
    chorus->setRate(0.8);
    chorus->setAmount(0.5);
    chorus->setDryWet(0.5);
    // Starting at 0.1 makes the first input -0.3, and after that each input's sign follows the
    // previous output.
    double x = 0.1;
    for (auto _ : state)
    {
        x = chorus->process(x > 0 ? -0.3 : 0.3);
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(FourTapChorus);

void HighPassDelay(benchmark::State& state)
{
    auto delay = std::make_unique<CHighPassDelay>();
    delay->setSampleRate(44100);
    delay->setFeedback(0.5);
    delay->setDryWet(0.4);
    delay->setDelaySeconds(0.3);
    delay->setHighPassCutoff(300);
    double x = 0.1;
    for (auto _ : state)
    {
        x = delay->process(x > 0 ? -0.3 : 0.3);
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(HighPassDelay);

// Five per-voice routes over 12 voices, both passes with their zeroing, per frame.
void ModMatrixFiveVoiceRoutes(benchmark::State& state)
{
    CModMatrix matrix;
    // The source and destination arrays live in this function's frame, and the matrix is handed
    // pointers into them. Sources are 0.01 × (v + r); for example, route 2, voice 3 is 0.05.
    double sources[5][12];
    double destinations[5][12] = {};
    double* sourcePtr[5][12];
    double* destinationPtr[5][12];
    for (int r = 0; r < 5; ++r)
    {
        for (int v = 0; v < 12; ++v)
        {
            sources[r][v] = 0.01 * (v + r);
            sourcePtr[r][v] = &sources[r][v];
            destinationPtr[r][v] = &destinations[r][v];
        }
        // Each of the five routes is activated, bound to its twelve source and twelve destination
        // pointers, enabled, marked for the second pass, and given amount 0.7.
        matrix.activateRoute(r);
        matrix.setRouteVoiceSources(sourcePtr[r], r);
        matrix.setRouteVoiceDestinations(destinationPtr[r], r);
        matrix.enableRoute(r);
        matrix.setRouteSecondPass(r);
        matrix.setRouteAmount(0.7, r);
    }
    for (auto _ : state)
    {
        matrix.process(3, 0);
        matrix.zeroDestinations(0);
        matrix.process(3, 1);
        // The last destination cell is read after both passes and before the second zeroing.
        benchmark::DoNotOptimize(destinations[4][11]);
        matrix.zeroDestinations(1);
    }
}
BENCHMARK(ModMatrixFiveVoiceRoutes);

// Construction plus the full table install of one voice-slot oscillator; an instance
// builds 264 of these (ns per oscillator).
void WaveTableOscSetUp(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Construction, the install and destruction of the unique_ptr all fall inside the timed
        // iteration.
        auto osc = std::make_unique<CWaveTableOsc>();
        tables().install(*osc);
        benchmark::DoNotOptimize(osc.get());
    }
}
BENCHMARK(WaveTableOscSetUp);

} // namespace

// BENCHMARK_MAIN supplies main for the benchmarks registered above.
BENCHMARK_MAIN();
