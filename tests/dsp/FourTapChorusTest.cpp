/*
 * Checks the four-tap chorus built on a ring buffer. Each frame writes the input into the ring, an
 * LFO sweeps four interpolated taps around a 400-sample base delay, and a smoothed dry/wet mix
 * blends the taps with the input. Rate, depth and mix each take a control plus a modulation, and
 * the sum is clamped before use. The tests also check three other paths against plain single
 * process() calls: silentSteps() for silent runs, Frames sharing one Sweep across two sides, and
 * ringIndexAfter() against stepping one slot at a time. Each must leave exactly the same state.
 */
#include "dsp/FourTapChorus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace {

// The chorus rings are large; keep them off the test's stack.
std::unique_ptr<CFourTapChorus> makeChorus(double rate, double amount, double dryWet)
{
    // Every chorus starts at 44100 Hz. Tests that need the mix already resting on its control call
    // settleMix() or settleSmoothers() themselves.
    auto chorus = std::make_unique<CFourTapChorus>();
    chorus->setSampleRate(44100);
    chorus->setRate(rate);
    chorus->setAmount(amount);
    chorus->setDryWet(dryWet);
    return chorus;
}

double input(int i)
{
    // A slow sine plus a quieter fast one, so delayed and undelayed signals differ on most frames.
    return std::sin(i * 0.01) + 0.25 * std::sin(i * 0.37);
}

TEST(FourTapChorus, DryMixPassesInputExactly)
{
    auto chorus = makeChorus(1.0, 0.5, 0.0);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(chorus->process(input(i)), input(i));
}

TEST(FourTapChorus, FullWetWithoutDepthDelaysBy400)
{
    auto chorus = makeChorus(1.0, 0.0, 1.0);
    // With depth 0 the taps sit at the base delay. Full wet output is the input 400 frames back,
    // and 0 before the ring has been written that far.
    chorus->settleMix();
    for (int i = 0; i < 1200; ++i)
    {
        double expected = i >= 400 ? input(i - 400) : 0.0;
        ASSERT_NEAR(chorus->process(input(i)), expected, 1e-12) << i;
    }
}

TEST(FourTapChorus, DryWetModulationIsClamped)
{
    struct Case
    {
        double target, mod;
        bool dry;
    };
    // The mix control plus its modulation is clamped to [0, 1]: 0.2 - 0.5 ends dry and 0.5 + 0.9
    // ends fully wet. A NaN modulation on a dry control also stays dry.
    const Case cases[] = {
        {0.2, -0.5, true}, {0.0, std::numeric_limits<double>::quiet_NaN(), true}, {0.5, 0.9, false}};
    for (const Case& c : cases)
    {
        auto chorus = makeChorus(1.0, 0.0, c.target);
        chorus->settleMix();
        chorus->mixModulation = c.mod;
        for (int i = 0; i < 500; ++i)
        {
            double y = chorus->process(input(i));
            double expected = c.dry ? input(i) : (i >= 400 ? input(i - 400) : 0.0);
            ASSERT_NEAR(y, expected, 1e-12) << c.target << " " << c.mod << " " << i;
        }
    }
}

// The mix follows a new control through two 5 ms stages and comes to stand on the control
// itself, not some ulps short of it: from then on the output is what a chorus whose mix never
// moved gives, bit for bit (the ring holds the same either way), at every rate.
TEST(FourTapChorus, SettledMixGivesItsControlBitForBit)
{
    struct Case
    {
        double from, to;
    };
    const Case cases[] = {{0.1, 0.9}, {0.9, 0.1}, {0.0, 0.5}, {0.5, 0.0}, {0.33, 0.34}, {1.0, 0.25}};
    for (const double rate : {44100.0, 96000.0})
        for (const Case& c : cases)
        {
            auto moved = makeChorus(3.0, 0.4, c.from);
            auto still = makeChorus(3.0, 0.4, c.to);
            // settleSmoothers() brings each chorus to rest on its own mix after the rate change,
            // so the only difference left is the new mix control set on moved.
            for (CFourTapChorus* chorus : {moved.get(), still.get()})
            {
                chorus->setSampleRate(rate);
                chorus->setRate(3.0);
                chorus->settleSmoothers();
            }
            moved->setDryWet(c.to);
            // frames is one second at the case's rate.
            const int frames = static_cast<int>(rate);
            int differing = 0;
            double early = 0.0; // how far the outputs part while the mix moves
            for (int i = 0; i < frames; ++i)
            {
                const double a = moved->process(input(i));
                const double b = still->process(input(i));
                // Over the first 1% of a second the outputs must part by more than 0.01, so the
                // mix glides instead of jumping. From half a second on they must agree on every
                // bit.
                if (i < frames / 100)
                    early = std::max(early, std::fabs(a - b));
                else if (i >= frames / 2)
                    differing += a != b;
            }
            EXPECT_GT(early, 0.01) << c.from << " -> " << c.to << " at " << rate << ": a mix that jumped";
            EXPECT_EQ(differing, 0) << c.from << " -> " << c.to << " at " << rate;
        }
}

TEST(FourTapChorus, NegativeDepthSweepsLikePositive)
{
    auto a = makeChorus(3.0, 0.4, 1.0);
    auto b = makeChorus(3.0, 0.0, 1.0);
    // a holds its 0.4 depth already smoothed, while b has depth amount 0 and gets -0.4 only as
    // modulation. Their outputs must be equal on every frame, from the first.
    a->depthSmoothed = 0.4;
    b->depthModulation = -0.4;
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(a->process(input(i)), b->process(input(i)));
}

TEST(FourTapChorus, RateModulation)
{
    struct Case
    {
        double mod, frequency;
    };
    // Each 0.25 of rate modulation is one octave on the 2 Hz rate: +0.25 gives 4 Hz and -0.25
    // gives 1 Hz. process() recomputes the LFO frequency, so one frame is enough.
    const Case cases[] = {{0.0, 2.0}, {0.25, 4.0}, {-0.25, 1.0}};
    for (const Case& c : cases)
    {
        auto chorus = makeChorus(2.0, 0.0, 0.0);
        chorus->rateModulated = true;
        chorus->rateModulation = c.mod;
        chorus->process(0.0);
        EXPECT_DOUBLE_EQ(chorus->lfo.frequency, c.frequency);
    }
    // Without rateModulated set, the modulation is ignored and the LFO stays at 2 Hz.
    auto ignored = makeChorus(2.0, 0.0, 0.0);
    ignored->rateModulation = 1.0;
    ignored->process(0.0);
    EXPECT_EQ(ignored->lfo.frequency, 2.0);
}

TEST(FourTapChorus, WriteIndexWrapsAndTapInterpolatesAcrossTheSeam)
{
    auto chorus = makeChorus(0.0, 0.0, 1.0);
    for (int i = 0; i < CFourTapChorus::kRingSize; ++i)
        chorus->ring[i] = i;
    // From the last slot, one frame wraps the write index to 0, never to kRingSize.
    chorus->writeIndex = CFourTapChorus::kRingSize - 1;
    chorus->process(0.0);
    EXPECT_EQ(chorus->writeIndex, 0);
    chorus->writeIndex = 400;
    chorus->delayOffset = 0.5; // taps at 400.5 samples: index 0 and the slot before it
    chorus->process(0.0);
    EXPECT_EQ(chorus->tapIndex[0], 0);
    EXPECT_EQ(chorus->tapFraction[0], 0.5);
}

TEST(FourTapChorus, ExtremeDepthNeverReadsOutsideTheRing)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Non-finite and huge depth and rate modulation must still give finite output, with every tap
    // index inside [0, kRingSize), on each of 2000 frames.
    for (double bad : {inf, -inf, nan, 100.0, 1e300})
    {
        auto chorus = makeChorus(5.0, 0.5, 0.7);
        chorus->depthModulation = bad;
        chorus->rateModulated = true;
        chorus->rateModulation = bad;
        for (int i = 0; i < 2000; ++i)
        {
            ASSERT_TRUE(std::isfinite(chorus->process(input(i)))) << bad;
            for (int t = 0; t < 4; ++t)
            {
                ASSERT_GE(chorus->tapIndex[t], 0);
                ASSERT_LT(chorus->tapIndex[t], CFourTapChorus::kRingSize);
            }
        }
    }
}

// A run of silent steps leaves what as many single steps leave: the ring position across
// the ring's end, the LFO phase across its wraps, and the smoothers while they still move.
TEST(FourTapChorus, SilentRunEqualsSingleSteps)
{
    struct Case
    {
        int32_t writeIndex;
        uint32_t frames;
        bool still;
    };
    // The cases are a plain run, a run crossing the ring's end (kRingSize - 5 plus 32 frames), one
    // step from the last slot, a run of zero frames, and runs with still set.
    const Case cases[] = {{0, 32, false},
                          {CFourTapChorus::kRingSize - 5, 32, false},
                          {CFourTapChorus::kRingSize - 1, 1, true},
                          {1234, 0, false},
                          {17, 31, true}};
    for (const Case& c : cases)
    {
        // Both copies are set up the same way, with the LFO started and updated and its phase at
        // 0.97. One then gets a single call for the whole run, the other one call per frame.
        auto run = makeChorus(7.0, 0.3, 0.7);
        run->lfo.start();
        run->lfo.update();
        run->writeIndex = c.writeIndex;
        run->lfo.phase = 0.97;
        auto steps = makeChorus(7.0, 0.3, 0.7);
        steps->lfo.start();
        steps->lfo.update();
        steps->writeIndex = c.writeIndex;
        steps->lfo.phase = 0.97;

        run->silentSteps(c.frames, c.still);
        for (uint32_t f = 0; f < c.frames; ++f)
            steps->silentSteps(1, c.still);
        EXPECT_EQ(run->writeIndex, steps->writeIndex) << c.writeIndex << " + " << c.frames;
        EXPECT_EQ(run->lfo.phase, steps->lfo.phase) << c.writeIndex << " + " << c.frames;
        EXPECT_EQ(run->depthSmoothed, steps->depthSmoothed) << c.writeIndex << " + " << c.frames;
        EXPECT_EQ(run->mix.stage, steps->mix.stage) << c.writeIndex << " + " << c.frames;
        EXPECT_EQ(run->mix.value, steps->mix.value) << c.writeIndex << " + " << c.frames;
    }
}

// Two sides on one sweep give what each side's own frames give, and leave each side's state
// as those do; a side that differs in any input to the sweep is not paired.
TEST(FourTapChorus, PairedSidesRunAsTheirOwnFrames)
{
    auto makeSide = [] {
        auto side = makeChorus(3.0, 0.4, 0.6);
        side->lfo.phase = 0.93;
        side->writeIndex = CFourTapChorus::kRingSize - 20;
        side->depthModulation = 0.1;
        return side;
    };
    // There are four identical sides: pairLeft and pairRight go through the shared sweep, while
    // ownLeft and ownRight go through process() as references.
    auto pairLeft = makeSide();
    auto pairRight = makeSide();
    auto ownLeft = makeSide();
    auto ownRight = makeSide();
    // The sides may share a sweep only once sweepsMatch holds for them.
    ASSERT_TRUE(CFourTapChorus::sweepsMatch(*pairLeft, *pairRight));
    {
        CFourTapChorus::Frames left(*pairLeft);
        CFourTapChorus::Frames right(*pairRight);
        for (int i = 0; i < 600; ++i)
        {
            double l = input(i);
            double r = input(i + 50);
            // The sweep is computed once per frame from the left side and applied to both. The
            // right side reads input 50 frames later, so only the sweep is shared, not the signal.
            const CFourTapChorus::Frames::Sweep shared = left.sweep();
            l = left.mixInto(shared, l);
            r = right.mixInto(shared, r);
            ASSERT_EQ(l, ownLeft->process(input(i))) << i;
            ASSERT_EQ(r, ownRight->process(input(i + 50))) << i;
        }
        // takeSweep hands the left side's advanced sweep to the right side before end() closes
        // both. The chorus objects are compared only after this block.
        right.takeSweep(left);
        left.end();
        right.end();
    }
    for (const auto& [pair, own] :
         {std::pair{pairLeft.get(), ownLeft.get()}, std::pair{pairRight.get(), ownRight.get()}})
    {
        EXPECT_EQ(pair->lfo.phase, own->lfo.phase);
        EXPECT_EQ(pair->depthSmoothed, own->depthSmoothed);
        EXPECT_EQ(pair->mix.stage, own->mix.stage);
        EXPECT_EQ(pair->mix.value, own->mix.value);
        EXPECT_EQ(pair->writeIndex, own->writeIndex);
        // The ring contents must also match over all kRingSize slots.
        EXPECT_TRUE(std::equal(pair->ring.begin(), pair->ring.begin() + CFourTapChorus::kRingSize,
                               own->ring.begin()));
    }

    struct Case
    {
        const char* name;
        void (*change)(CFourTapChorus&);
    };
    // Each case alters one thing the sweep reads: LFO phase, rate, write position, smoothed depth,
    // mix target, a modulation input, the delay offset, the rate-modulation switch or the LFO
    // waveform. Any one of them must stop the two sides from pairing.
    const Case cases[] = {
        {"phase",
         [](CFourTapChorus& c) {
             c.lfo.phase = 0.5;
         }},
        {"rate",
         [](CFourTapChorus& c) {
             c.setRate(3.5);
         }},
        {"write index",
         [](CFourTapChorus& c) {
             ++c.writeIndex;
         }},
        {"depth",
         [](CFourTapChorus& c) {
             c.depthSmoothed = 0.2;
         }},
        {"mix",
         [](CFourTapChorus& c) {
             c.mixTarget = 0.2;
         }},
        {"depth input",
         [](CFourTapChorus& c) {
             c.depthModulation = 0.3;
         }},
        {"mix input",
         [](CFourTapChorus& c) {
             c.mixModulation = 0.3;
         }},
        {"offset",
         [](CFourTapChorus& c) {
             c.delayOffset = 2.0;
         }},
        {"rate input",
         [](CFourTapChorus& c) {
             c.rateModulated = true;
         }},
        {"sample and hold",
         [](CFourTapChorus& c) {
             c.lfo.waveform = 6;
         }},
    };
    for (const Case& c : cases)
    {
        auto a = makeSide();
        auto b = makeSide();
        c.change(*b);
        EXPECT_FALSE(CFourTapChorus::sweepsMatch(*a, *b)) << c.name;
    }
}

// The ring position after a run, against the step it stands for, inside and outside the ring.
TEST(RingIndexAfter, EqualsSteppingOneAtATime)
{
    struct Case
    {
        int32_t index;
        uint32_t steps;
        int32_t size;
    };
    // Besides plain runs, the cases start past the end, start below 0, and use sizes 0 and 1.
    const Case cases[] = {{0, 1, 10},  {9, 1, 10}, {7, 25, 10}, {3, 0, 10},        {12, 3, 10},
                          {-2, 5, 10}, {0, 4, 0},  {5, 32, 1},  {44099, 32, 44100}};
    for (const Case& c : cases)
    {
        // The reference steps one slot at a time and wraps to 0 whenever the index reaches the
        // size or more. For example, {7, 25, 10} ends at 2; {12, 3, 10} wraps at once to 0 and
        // ends at 2; {-2, 5, 10} climbs to 3; size 0 gives 0 on every step.
        int32_t stepped = c.index;
        for (uint32_t s = 0; s < c.steps; ++s)
            if (++stepped >= c.size)
                stepped = 0;
        EXPECT_EQ(zarn::ringIndexAfter(c.index, c.steps, c.size), stepped)
            << c.index << " + " << c.steps << " in " << c.size;
    }
}

} // namespace
