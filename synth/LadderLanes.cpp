// Built for AVX2 as a whole (see synth/CMakeLists.txt), so the lanes cross no call with a
// vector ABI of another target. Every inline function it takes from the headers either has
// the lanes' own type in its name or is always inlined: no out-of-line copy built for AVX2
// can stand in for the baseline one elsewhere.
#include "synth/LadderLanes.h"

#include "dsp/CurveMemo.h"
#include "dsp/MoogLadder.h"

namespace zarn {

namespace {
using Lanes = double __attribute__((vector_size(4 * sizeof(double))));
constexpr int kLaneCount = 4;
} // namespace

void updateLadderLanes(CMoogLadder* const (&ladders)[kLaneCount], unsigned lanes)
{
    Lanes semitones, control, rate, K;
    for (int i = 0; i < kLaneCount; ++i)
    {
        semitones[i] = ladders[i]->cutoffModSemitones;
        control[i] = ladders[i]->cutoffControl;
        rate[i] = ladders[i]->sampleRate;
        K[i] = ladders[i]->resonanceK;
    }
    const Lanes factor = SemitoneCurve::compute(semitones);
    const Lanes cutoff = Cfilter::limitCutoff(control * factor, rate);
    const Lanes g = CPrewarpMemo::compute(cutoff, rate);
    Lanes G, beta1, beta2, beta3, beta4, alpha0;
    CLadderCoefficients::computeSteps(g, K, G, beta1, beta2, beta3, beta4, alpha0);
    for (int i = 0; i < kLaneCount; ++i)
        if (lanes & (1u << i))
        {
            ladders[i]->takeCutoffStep(factor[i], cutoff[i], g[i]);
            ladders[i]->takeCoefficients(g[i], G[i], beta1[i], beta2[i], beta3[i], beta4[i], alpha0[i]);
        }
}

} // namespace zarn
