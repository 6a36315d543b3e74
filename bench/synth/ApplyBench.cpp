// The apply-all-controls update: one full run (with one changed control, and with every
// level and time changed so each power-law setter recomputes), and a block in which the
// host moves all 130 parameters, which costs 130 runs.
#include "synth/VelmorSynthi.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<CVelmorSynthi> heavySynth()
{
    auto s = std::make_unique<CVelmorSynthi>();
    s->osc1TypeEnum = 2;
    s->osc2TypeEnum = 3;
    s->osc3TypeEnum = 4;
    s->fil1TypeEnum = 1;
    s->fil2TypeEnum = 7;
    s->chorusOnEnum = 1;
    s->delayOnEnum = 1;
    s->mod1SourceEnum = 8;
    s->mod1DestEnum = 10;
    s->mod2SourceEnum = 9;
    s->mod2DestEnum = 2;
    s->mod3SourceEnum = 7;
    s->mod3DestEnum = 14;
    s->mod4SourceEnum = 11;
    s->mod4DestEnum = 16;
    s->mod5SourceEnum = 12;
    s->mod5DestEnum = 21;
    s->prepareForAudio();
    return s;
}

void BM_ApplyAllControls_OneChange(benchmark::State& state)
{
    auto synth = heavySynth();
    double amount = 0.0;
    for (auto _ : state)
    {
        amount = amount == 0.0 ? 0.5 : 0.0;
        synth->mod1Amount = amount;
        synth->applyAllControls();
    }
    benchmark::DoNotOptimize(synth->modMatrix->routes[0].amount);
}
BENCHMARK(BM_ApplyAllControls_OneChange)->Unit(benchmark::kMicrosecond);

void BM_ApplyAllControls_EveryLevelAndTime(benchmark::State& state)
{
    auto synth = heavySynth();
    double* values[] = {&synth->osc1VoldB,   &synth->osc2VoldB, &synth->osc3VoldB,        &synth->fil1DrivedB,
                        &synth->fil2DrivedB, &synth->ampGaindB, &synth->velocityToGaindB, &synth->masterVoldB,
                        &synth->ampEnvAtt,   &synth->ampEnvDec, &synth->ampEnvRel,        &synth->filEnvAtt,
                        &synth->filEnvDec,   &synth->filEnvRel};
    double offset = 0.0;
    for (auto _ : state)
    {
        offset = offset == 0.0 ? 0.001 : 0.0;
        for (double* value : values)
            *value = (*value > 1.0 ? 1.0 : 0.5) + offset;
        synth->applyAllControls();
    }
    benchmark::DoNotOptimize(synth->masterGain);
}
BENCHMARK(BM_ApplyAllControls_EveryLevelAndTime)->Unit(benchmark::kMicrosecond);

// Every control written through the control list as the host adapter does, each followed
// by its own update.
void BM_BlockWith130ParameterChanges(benchmark::State& state)
{
    auto synth = heavySynth();
    float normalized[130];
    for (int i = 0; i < 130; ++i)
        normalized[i] = synth->getNormalizedControlValue(i);
    for (auto _ : state)
    {
        for (int i = 0; i < 130; ++i)
            synth->setNormalizedControlValue(i, normalized[i]);
    }
    state.counters["updates_per_block"] = 130;
}
BENCHMARK(BM_BlockWith130ParameterChanges)->Unit(benchmark::kMicrosecond);

} // namespace
