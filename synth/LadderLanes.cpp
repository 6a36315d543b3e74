// Built for AVX2 as a whole (see synth/CMakeLists.txt), so the lanes cross no call with a
// vector ABI of another target. Every inline function it takes from the headers either has
// the lanes' own type in its name or is always inlined: no out-of-line copy built for AVX2
// can stand in for the baseline one elsewhere.
#include "synth/LadderLanes.h"

#include "dsp/CurveMemo.h"
#include "dsp/MoogLadder.h"
#include "synth/Lanes.h"

#include <cstring>

namespace zarn {

namespace {

[[gnu::always_inline]] inline Lanes load(const double (&values)[kLaneCount])
{
    Lanes v;
    std::memcpy(&v, values, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void store(double (&values)[kLaneCount], Lanes v)
{
    std::memcpy(values, &v, sizeof v);
}

} // namespace

void LadderPeriods::take(CMoogLadder* const (&group)[kLaneCount])
{
    for (int i = 0; i < kLaneCount; ++i)
    {
        T[i] = 1.0 / group[i]->sampleRate;
        twoOverT[i] = 2.0 / T[i];
    }
}

void CLadderLaneSteps::begin(unsigned lanes, const LadderPeriods& periods)
{
    written = lanes;
    leading = false;
    period = &periods;
    Lanes semitones, control;
    for (int i = 0; i < kLaneCount; ++i)
    {
        const CMoogLadder* ladder = ladders[i];
        semitones[i] = ladder->cutoffModSemitones;
        control[i] = ladder->cutoffControl;
        rate[i] = ladder->sampleRate;
        K[i] = ladder->resonanceK;
    }
    store(cutoff, Cfilter::limitCutoff(control * SemitoneCurve::compute(semitones), load(rate)));
}

void CLadderLaneSteps::beginLead(const LadderPeriods& periods)
{
    begin(1u, periods);
    leading = true;
}

void CLadderLaneSteps::prewarp()
{
    store(g, CPrewarpMemo::computeWithPeriod(load(cutoff), load(period->T), load(period->twoOverT)));
}

void CLadderLaneSteps::computeCoefficients()
{
    Lanes vG, b1, b2, b3, b4, a0;
    CLadderCoefficients::computeSteps(load(g), load(K), vG, b1, b2, b3, b4, a0);
    store(G, vG);
    store(beta1, b1);
    store(beta2, b2);
    store(beta3, b3);
    store(beta4, b4);
    store(alpha0, a0);
}

void CLadderLaneSteps::finish()
{
    if (leading)
    {
        ladders[0]->takeLeadStep(cutoff[0], g[0], G[0], beta1[0], beta2[0], beta3[0], beta4[0], alpha0[0]);
        return;
    }
    for (int i = 0; i < kLaneCount; ++i)
        if (written & (1u << i))
        {
            ladders[i]->cutoff = cutoff[i];
            ladders[i]->takeCoefficients(g[i], G[i], beta1[i], beta2[i], beta3[i], beta4[i], alpha0[i]);
        }
}

void updateLadderLanes(CMoogLadder* const (&ladders)[kLaneCount], unsigned lanes)
{
    LadderPeriods periods;
    periods.take(ladders);
    CLadderLaneSteps steps;
    for (int i = 0; i < kLaneCount; ++i)
        steps.ladders[i] = ladders[i];
    steps.begin(lanes, periods);
    steps.prewarp();
    steps.computeCoefficients();
    steps.finish();
}

} // namespace zarn
