// Memos shared by the same generator of every voice: sharing must never change a result,
// whatever order the sharers ask in.
#include "dsp/CurveMemo.h"
#include "dsp/MoogLadder.h"
#include "dsp/TunedComb.h"
#include "dsp/WaveTableOsc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(CurveMemo, AnswersExactlyWhatItComputes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    zarn::CSemitoneMemo semitones;
    for (double s : {0.0, 7.0, 7.0, -0.0, -12.5, 0.0, 96.0, nan, nan, 7.0})
        EXPECT_TRUE(sameBits(semitones.factor(s), zarn::CSemitoneMemo::compute(s))) << s;

    zarn::CPrewarpMemo prewarp;
    const double cases[][2] = {{1000.0, 44100.0}, {1000.0, 44100.0},  {1000.0, 48000.0},
                               {20.0, 48000.0},   {18000.0, 96000.0}, {1000.0, 44100.0}};
    for (const auto& c : cases)
        EXPECT_TRUE(sameBits(prewarp.gain(c[0], c[1]), zarn::CPrewarpMemo::compute(c[0], c[1]))) << c[0];
}

// The sub-block render asks in runs: one group of voices through the frames, then the next
// group through the same frames, now and then with a key of its own; runs longer than the
// memo's replay store too.
TEST(CurveMemo, RunsAskedAgainAnswerExactlyWhatItComputes)
{
    for (int frames : {1, 7, 32, 33, 50})
    {
        zarn::CSemitoneMemo semitones;
        zarn::CPrewarpMemo prewarp;
        for (int group = 0; group < 4; ++group)
            for (int f = 0; f < frames; ++f)
                for (int voice = 0; voice < 3; ++voice)
                {
                    // group 2 strays at some frames; voice 2 of group 3 keeps a key of its own
                    const bool own = (group == 2 && f % 5 == 3) || (group == 3 && voice == 2);
                    const double s = 0.01 * f + (own ? 0.5 + voice : 0.0);
                    EXPECT_TRUE(sameBits(semitones.factor(s), zarn::CSemitoneMemo::compute(s)))
                        << frames << " " << group << " " << f;
                    const double cutoff = 500.0 + 10.0 * s;
                    EXPECT_TRUE(
                        sameBits(prewarp.gain(cutoff, 44100.0), zarn::CPrewarpMemo::compute(cutoff, 44100.0)))
                        << frames << " " << group << " " << f;
                }
    }
}

// Two voices' worth of each generator, one pair sharing memos and one pair on its own,
// driven by interleaved inputs that sometimes agree and sometimes differ.
double modulation(int n, int voice)
{
    return (n % 3 == 0) ? 0.25 : 0.1 * std::sin(0.01 * n + voice);
}

TEST(CurveMemo, SharedLaddersMatchLaddersOnTheirOwn)
{
    zarn::CCutoffMemo cutoffMemo;
    zarn::CPrewarpMemo prewarpMemo;
    zarn::CLadderCoefficients coefficientMemo;
    CMoogLadder shared[2], own[2];
    for (int v = 0; v < 2; ++v)
    {
        shared[v].sharedModFactor = &cutoffMemo;
        shared[v].sharedPrewarp = &prewarpMemo;
        shared[v].sharedCoefficients = &coefficientMemo;
    }
    for (int n = 0; n < 2000; ++n)
        for (int v = 0; v < 2; ++v)
            for (CMoogLadder* l : {&shared[v], &own[v]})
            {
                l->cutoffControl = 800.0 + 50.0 * v;
                l->cutoffMod = modulation(n, v);
                l->resonanceMod = (n / 500) * 0.2 * v;
                l->filterType = (n / 700 + v) % 6;
                l->update();
                const double x = std::sin(0.05 * n);
                const double a = l->process(x);
                (void)a;
            }
    for (int v = 0; v < 2; ++v)
    {
        EXPECT_TRUE(sameBits(shared[v].process(0.5), own[v].process(0.5))) << v;
        EXPECT_TRUE(sameBits(shared[v].alpha0, own[v].alpha0)) << v;
        EXPECT_TRUE(sameBits(shared[v].stage1.beta, own[v].stage1.beta)) << v;
    }
}

// A ladder that brings the inputs the last ladder on its memo brought takes that ladder's
// cutoff step; one input apart, it takes its own.
TEST(CurveMemo, LadderCutoffStepAnswersOnlyItsOwnInputs)
{
    struct Inputs
    {
        double offset, mod, control, rate, resonance;
    };
    const Inputs first{12.0, 0.1, 900.0, 44100.0, 0.5};
    struct Case
    {
        const char* name;
        Inputs second;
    };
    const Case cases[] = {
        {"same", first},
        {"offset", {12.5, 0.1, 900.0, 44100.0, 0.5}},
        {"modulation", {12.0, 0.2, 900.0, 44100.0, 0.5}},
        {"same sum, other parts", {12.0 + 96.0 * 0.1, 0.0, 900.0, 44100.0, 0.5}},
        {"cutoff", {12.0, 0.1, 901.0, 44100.0, 0.5}},
        {"rate", {12.0, 0.1, 900.0, 48000.0, 0.5}},
        {"resonance", {12.0, 0.1, 900.0, 44100.0, 0.7}},
    };
    auto apply = [](CMoogLadder& l, const Inputs& in) {
        l.setCutoffMod(in.offset);
        l.cutoffMod = in.mod;
        l.cutoffControl = in.control;
        l.setSampleRate(in.rate);
        l.setResonance(in.resonance);
        l.update();
    };
    for (const Case& c : cases)
    {
        zarn::CCutoffMemo cutoffMemo;
        zarn::CPrewarpMemo prewarpMemo;
        zarn::CLadderCoefficients coefficientMemo;
        CMoogLadder a, b, own;
        for (CMoogLadder* l : {&a, &b})
        {
            l->sharedModFactor = &cutoffMemo;
            l->sharedPrewarp = &prewarpMemo;
            l->sharedCoefficients = &coefficientMemo;
        }
        apply(a, first);
        apply(b, c.second);
        apply(own, c.second);
        EXPECT_TRUE(sameBits(b.cutoff, own.cutoff)) << c.name;
        EXPECT_TRUE(sameBits(b.stage1.alpha, own.stage1.alpha)) << c.name;
        EXPECT_TRUE(sameBits(b.stage4.beta, own.stage4.beta)) << c.name;
        EXPECT_TRUE(sameBits(b.alpha0, own.alpha0)) << c.name;
    }
}

TEST(CurveMemo, SharedOscillatorsAndCombsMatchOnesOnTheirOwn)
{
    zarn::CSemitoneMemo pitchMemo, combMemo;
    CWaveTableOsc sharedOsc[2], ownOsc[2];
    CTunedComb sharedComb[2], ownComb[2];
    for (int v = 0; v < 2; ++v)
    {
        sharedOsc[v].sharedPitch = &pitchMemo;
        sharedComb[v].sharedPitch = &combMemo;
    }
    for (int n = 0; n < 2000; ++n)
        for (int v = 0; v < 2; ++v)
        {
            for (CWaveTableOsc* o : {&sharedOsc[v], &ownOsc[v]})
            {
                o->baseFrequency = 220.0;
                o->pitchMod = modulation(n, v);
                o->update();
            }
            EXPECT_TRUE(sameBits(sharedOsc[v].phaseIncrement, ownOsc[v].phaseIncrement)) << n;
            for (CTunedComb* c : {&sharedComb[v], &ownComb[v]})
            {
                c->pitchMod = modulation(n, v);
                c->setPitchOffset(3.0 * v);
            }
            EXPECT_TRUE(sameBits(sharedComb[v].delayTarget, ownComb[v].delayTarget)) << n;
        }
}

} // namespace
