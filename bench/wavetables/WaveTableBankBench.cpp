// Cost of the bank: the first build of the shared tables, the build of a bank whose
// tables another instance already holds, and the memory the tables take.
#include "wavetables/TableSet.h"
#include "wavetables/WaveTableBank.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_FirstBuild(benchmark::State& state)
{
    auto bank = std::make_unique<CWaveTableBank>();
    for (auto _ : state)
    {
        bank->build(44100.0); // the only holder: every build is a full one
        benchmark::DoNotOptimize(bank->tables[6][16]);
        state.PauseTiming();
        bank->release();
        state.ResumeTiming();
    }
    // tables: the 1,620 shared tables; shared_set: with the build scratch and coefficient
    // key, paid once per process; bank: what each instance carries (coefficients, sine table)
    state.counters["tables_bytes"] = static_cast<double>(sizeof(zarn::wavetables::TableSet::samples));
    state.counters["shared_set_bytes"] = static_cast<double>(sizeof(zarn::wavetables::TableSet));
    state.counters["bank_bytes"] = static_cast<double>(sizeof(CWaveTableBank));
}
BENCHMARK(BM_FirstBuild)->Unit(benchmark::kMillisecond);

void BM_SharedBuild(benchmark::State& state)
{
    auto first = std::make_unique<CWaveTableBank>();
    first->build(44100.0);
    auto second = std::make_unique<CWaveTableBank>();
    for (auto _ : state)
    {
        second->build(44100.0);
        benchmark::DoNotOptimize(second->tables[6][16]);
    }
}
BENCHMARK(BM_SharedBuild)->Unit(benchmark::kMicrosecond);

void BM_Construct(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto bank = std::make_unique<CWaveTableBank>();
        benchmark::DoNotOptimize(bank->coefficients[13][1]);
    }
}
BENCHMARK(BM_Construct)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
