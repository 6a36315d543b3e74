// Four ladders' cutoff steps in lanes leave each ladder what its own update leaves: the
// same coefficients and mix, bit for bit, across the offsets, cutoffs, resonances, rates
// and responses the clamps and the curves treat apart.
#include "synth/LadderLanes.h"

#include "dsp/MoogLadder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Inputs
{
    double cutoffMod;
    double offset;
    double cutoff;
    double resonanceMod;
    double rate;
    int type;
};

void apply(CMoogLadder& ladder, const Inputs& in)
{
    ladder.cutoffMod = in.cutoffMod;
    ladder.setCutoffMod(in.offset);
    ladder.cutoffInput = in.cutoff;
    ladder.setResonance(0.7);
    ladder.resonanceMod = in.resonanceMod;
    ladder.setSampleRate(in.rate);
    ladder.filterType = in.type;
}

void expectSameCoefficients(const CMoogLadder& lanes, const CMoogLadder& alone, int row)
{
    const double got[] = {lanes.stage1.alpha, lanes.stage2.alpha, lanes.stage3.alpha, lanes.stage4.alpha,
                          lanes.stage1.beta,  lanes.stage2.beta,  lanes.stage3.beta,  lanes.stage4.beta,
                          lanes.alpha0,       lanes.resonanceK,   lanes.cutoff,       lanes.mixA,
                          lanes.mixC,         lanes.mixE};
    const double want[] = {alone.stage1.alpha, alone.stage2.alpha, alone.stage3.alpha, alone.stage4.alpha,
                           alone.stage1.beta,  alone.stage2.beta,  alone.stage3.beta,  alone.stage4.beta,
                           alone.alpha0,       alone.resonanceK,   alone.cutoff,       alone.mixA,
                           alone.mixC,         alone.mixE};
    for (size_t k = 0; k < std::size(got); ++k)
        EXPECT_TRUE(sameBits(got[k], want[k]))
            << "row " << row << " value " << k << ": " << got[k] << " vs " << want[k];
}

TEST(LadderLanes, LeaveEachLadderWhatItsOwnUpdateLeaves)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "the lanes run only where the processor has AVX2";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Four rows at a time go through one set of lanes.
    const Inputs rows[] = {
        {0.0, 0.0, 1000.0, 0.0, 44100.0, 0},    // no offset: factor exactly 1
        {0.05, 3.0, 800.0, 0.1, 44100.0, 1},    // an LFO and an envelope
        {-0.3, -12.0, 440.0, -0.5, 48000.0, 2}, // down; resonance held at 0
        {1.0, 24.0, 12000.0, 0.9, 44100.0, 5},  // past 18 kHz; resonance at its highest
        {-2.0, -96.0, 20.0, 0.0, 96000.0, 3},   // below 20 Hz
        {0.2, 0.0, 18000.0, 0.0, 22050.0, 4},   // held below the low rate's limit
        {0.1, 0.0, 5000.0, 0.0, 8000.0, 0},     // a very low rate
        {-0.0, -0.0, 1000.0, 0.0, 44100.0, 1},  // -0 offsets: factor exactly 1
        {nan, 0.0, 1000.0, nan, 44100.0, 0},    // a NaN input: the lowest cutoff, K 0
        {inf, 0.0, 1000.0, 0.0, 44100.0, 0},    // an endless one: the highest
        {-inf, 0.0, 1000.0, 0.0, 44100.0, 2},   // the lowest
        {40.0, 0.0, 1000.0, 0.0, 44100.0, 1},   // an exponent far past the clamp
    };
    static_assert(std::size(rows) % 4 == 0);
    for (size_t first = 0; first < std::size(rows); first += 4)
    {
        CMoogLadder lanes[4], alone[4];
        CMoogLadder* group[4];
        for (int i = 0; i < 4; ++i)
        {
            apply(lanes[i], rows[first + i]);
            apply(alone[i], rows[first + i]);
            lanes[i].updateInputs();
            group[i] = &lanes[i];
            alone[i].updateCoefficients();
        }
        zarn::updateLadderLanes(group, 0xfu);
        for (int i = 0; i < 4; ++i)
            expectSameCoefficients(lanes[i], alone[i], static_cast<int>(first) + i);
        // and a later update of their own takes up from there as the others' does
        for (int i = 0; i < 4; ++i)
        {
            lanes[i].cutoffMod = alone[i].cutoffMod = 0.01;
            lanes[i].updateCoefficients();
            alone[i].updateCoefficients();
            expectSameCoefficients(lanes[i], alone[i], static_cast<int>(first) + i);
        }
    }
}

TEST(LadderLanes, WriteOnlyTheLaddersAsked)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "the lanes run only where the processor has AVX2";
    CMoogLadder ladders[4];
    CMoogLadder* group[4];
    for (int i = 0; i < 4; ++i)
    {
        apply(ladders[i], {0.1 * i, 0.0, 1000.0, 0.0, 44100.0, 0});
        ladders[i].updateInputs();
        group[i] = &ladders[i];
    }
    const double untouched = ladders[1].stage1.alpha;
    zarn::updateLadderLanes(group, 0b1101u);
    EXPECT_TRUE(sameBits(ladders[1].stage1.alpha, untouched));
    EXPECT_FALSE(sameBits(ladders[0].stage1.alpha, untouched));
}

} // namespace
