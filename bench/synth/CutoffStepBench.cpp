// One frame of four modulated ladders' cutoff steps, each ladder at its own offset (voices
// whose notes began apart): the C library's 2^x and tan against the kernels that replace
// them, each ladder alone and the four in lanes. The time is one frame of the four, their
// steps back to back (the render puts other work between the lanes' stages).
#include "dsp/CurveMemo.h"
#include "dsp/MoogLadder.h"
#include "synth/LadderLanes.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kLadders = 4;

enum Method : int
{
    kLibrary = 0, // std::pow, std::tan, then the coefficients, ladder by ladder
    kAlone,       // the kernels, ladder by ladder (CMoogLadder::updateCoefficients)
    kLanes        // the kernels in lanes (zarn::updateLadderLanes)
};

void CutoffSteps(benchmark::State& state)
{
    const auto method = static_cast<Method>(state.range(0));
    if (method == kLanes && !__builtin_cpu_supports("avx2"))
    {
        state.SkipWithError("no AVX2");
        return;
    }
    CMoogLadder ladders[kLadders];
    CMoogLadder* group[kLadders];
    for (int i = 0; i < kLadders; ++i)
    {
        group[i] = &ladders[i];
        ladders[i].cutoffInput = 800.0;
        ladders[i].setResonance(0.6);
    }
    // each ladder's LFO, a frame apart from the last
    constexpr int kFrames = 1024;
    static double lfo[kFrames][kLadders];
    for (int f = 0; f < kFrames; ++f)
        for (int i = 0; i < kLadders; ++i)
            lfo[f][i] = 0.1 * std::sin(0.006 * f + i);
    int frame = 0;
    for (auto _ : state)
    {
        frame = (frame + 1) & (kFrames - 1);
        for (int i = 0; i < kLadders; ++i)
            ladders[i].cutoffMod = lfo[frame][i];
        switch (method)
        {
        case kLibrary:
            for (CMoogLadder& l : ladders)
            {
                l.updateInputs();
                const double s = l.cutoffModSemitones;
                const double factor = s == 0.0 ? 1.0 : std::pow(2.0, s / 12.0);
                const double cutoff = Cfilter::limitCutoff(l.cutoffControl * factor, l.sampleRate);
                const double T = 1.0 / l.sampleRate;
                const double g = (2.0 / T) * std::tan(6.283185307179586 * cutoff * T / 2.0) * T / 2.0;
                double G, b1, b2, b3, b4, a0;
                zarn::CLadderCoefficients::computeSteps(g, l.resonanceK, G, b1, b2, b3, b4, a0);
                l.takeCoefficients(g, G, b1, b2, b3, b4, a0);
            }
            break;
        case kAlone:
            for (CMoogLadder& l : ladders)
                l.updateCoefficients();
            break;
        case kLanes:
            for (CMoogLadder& l : ladders)
                l.updateInputs();
            zarn::updateLadderLanes(group, 0xfu);
            break;
        }
        benchmark::DoNotOptimize(ladders[kLadders - 1].alpha0);
    }
}

} // namespace

BENCHMARK(CutoffSteps)->DenseRange(kLibrary, kLanes)->ArgNames({"library_alone_lanes"});
