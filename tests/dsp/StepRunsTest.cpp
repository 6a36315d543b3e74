// Runs of phase steps taken a binade at a time must leave every phase and read position
// exactly where the step-by-step loops leave them.

#include "dsp/StepRuns.h"
#include "dsp/LFO.h"
#include "dsp/WaveTableOsc.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct StepRun
{
    double p;
    double increment;
};

// The LFO's loop: a wrap at each step's start, then the sum.
double phaseByLoop(double p, double increment, uint32_t steps)
{
    for (uint32_t s = 0; s < steps; ++s)
    {
        CLFO::wrapPhase(p, increment);
        p = p + increment;
    }
    return p;
}

double phaseByRuns(double p, double increment, uint32_t steps)
{
    CLFO lfo;
    lfo.running = true;
    lfo.phase = p;
    lfo.phaseIncrement = increment;
    lfo.advancePhases(steps);
    return lfo.phase;
}

double positionByLoop(double p, double increment, uint32_t steps)
{
    return CWaveTableOsc::advancePosition(p, increment, steps, CWaveTableOsc::wrapPosition);
}

std::string describe(const StepRun& run, uint32_t steps)
{
    std::ostringstream text;
    text.precision(17);
    text << "p " << run.p << " (" << std::hexfloat << run.p << ")" << std::defaultfloat << ", increment "
         << run.increment << " (" << std::hexfloat << run.increment << ")" << std::defaultfloat << ", steps "
         << steps;
    return text.str();
}

// Both users of the runs (the LFO's phase below 1, the oscillator's position below the
// table size) against their loops, bit for bit.
void expectSameAsLoops(const StepRun& run, uint32_t steps)
{
    EXPECT_EQ(std::bit_cast<uint64_t>(phaseByRuns(run.p, run.increment, steps)),
              std::bit_cast<uint64_t>(phaseByLoop(run.p, run.increment, steps)))
        << "phase: " << describe(run, steps);
    EXPECT_EQ(std::bit_cast<uint64_t>(CWaveTableOsc::advancePosition(run.p, run.increment, steps)),
              std::bit_cast<uint64_t>(positionByLoop(run.p, run.increment, steps)))
        << "position: " << describe(run, steps);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(StepRuns, TableOfRunsMatchesTheLoops)
{
    // u in [0.5, 1) is 2^-53; in [256, 512) it is 2^-44.
    const StepRun runs[] = {
        // LFO increments, 0.01 Hz .. beyond a cycle per step
        {0.0, 1e-7},
        {0.3, 1.1337e-5},
        {0.999, 0.01},
        {0.5, 0.3},
        {0.1, 1.0},
        {0.7, 3.0},
        // oscillator increments, up to the table size and beyond
        {0.0, 512e-7},
        {100.25, 5.9443},
        {300.0, 100.1},
        {511.0, 511.9},
        {17.0, 512.0},
        {2.0, 513.0},
        {400.0, 1536.0},
        // ties: increments halfway between two multiples of the ulp, from an odd p
        {0.5 + 0x1p-53, 0x1.8p-53},
        {0.5 + 0x1p-53, 0x1.4p-51},
        {0.5 + 0x1p-53, 0x1p-54},
        {0.5, 0x1p-54},
        {256.0 + 0x1p-44, 0x1.8p-44},
        {256.0 + 0x1p-44, 0x1p-45},
        // runs whose sums land exactly on the wrap bound (the increment rounds to a quarter)
        {256.0, 0.25 + 0x1p-50},
        {0.5, 0x1p-4 + 0x1p-60},
        // an increment below half an ulp: the position never moves
        {0.75, 1e-17},
        {300.0, 1e-14},
        // just below a binade's border, just below the wrap
        {std::nextafter(0.5, 0.0), 1e-7},
        {std::nextafter(0.25, 0.0), 3e-6},
        {std::nextafter(256.0, 0.0), 0.01},
        {std::nextafter(1.0, 0.0), 1e-7},
        {std::nextafter(512.0, 0.0), 1e-5},
        {std::nextafter(1.0, 0.0), 0x1p-53},
        {std::nextafter(512.0, 0.0), 0x1p-44},
        // outside the runs: negative increments, starts outside, subnormal, NaN, infinity
        {0.5, -1e-5},
        {0.2, -0.3},
        {100.0, -3.0},
        {-0.25, 1e-5},
        {-0.0, 1e-5},
        {1.5, 1e-3},
        {600.0, 1.0},
        {1e-310, 1e-5},
        {0.5, 1e-310},
        {0.5, 0.0},
        {kNaN, 1e-5},
        {0.5, kNaN},
        {0.5, kInf},
        {kInf, 1e-5},
    };
    for (const StepRun& run : runs)
        for (uint32_t steps : {0u, 1u, 2u, 255u, 256u, 100000u})
            expectSameAsLoops(run, steps);
}

TEST(StepRuns, RandomRunsMatchTheLoops)
{
    std::mt19937_64 random(0x5eed2932);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 4000; ++i)
    {
        StepRun run{};
        switch (i % 4)
        {
        case 0: // an LFO: 1e-7 .. 3 cycles per step
            run = {unit(random), std::pow(10.0, -7.0 + 7.5 * unit(random))};
            break;
        case 1: // an oscillator: table-sized increments
            run = {512.0 * unit(random), std::pow(10.0, -4.0 + 7.3 * unit(random))};
            break;
        case 2: // a tie: (m + 1/2) ulps of a random binade below 1
        {
            const int e = -1 - static_cast<int>(random() % 20);
            const double ulp = std::ldexp(1.0, e - 52);
            run.p = std::ldexp(1.0, e) + ulp * static_cast<double>(random() % 1000);
            run.increment = ulp * (static_cast<double>(random() % 8) + 0.5);
            break;
        }
        default: // a start near a binade's border
            run.increment = std::pow(10.0, -7.0 + 4.0 * unit(random));
            run.p = std::nextafter(std::ldexp(1.0, -static_cast<int>(random() % 12)), 0.0) -
                    run.increment * static_cast<double>(random() % 4);
            break;
        }
        const uint32_t steps = static_cast<uint32_t>(random() % 3000);
        expectSameAsLoops(run, steps);
    }
}

// A run ends only where the next result would reach the bound (or at the steps asked for),
// not at a binade's border.
TEST(StepRuns, RunsReachTheBound)
{
    const struct
    {
        double p, increment, bound;
        uint32_t steps;
    } cases[] = {
        {0.25, 0.1, 1.0, 100},
        {0.5, 1e-5, 1.0, 100000},
        {1e-9, 3e-6, 1.0, 1000000},
        {0.0625, 1e-7, 1.0, 300},
        {3.0, 0.37, 512.0, 10000},
        {0x1p-900, 0x1p-950, 0x1p-899, 1u << 20},
        {256.0, 0.25 + 0x1p-50, 512.0, 5000},
    };
    for (const auto& c : cases)
    {
        uint32_t expected = 0;
        double byLoop = c.p;
        while (expected < c.steps && byLoop + c.increment < c.bound)
        {
            byLoop = byLoop + c.increment;
            ++expected;
        }
        double p = c.p;
        EXPECT_EQ(zarn::stepsBelow(p, c.increment, c.steps, c.bound), expected)
            << describe({c.p, c.increment}, c.steps);
        EXPECT_EQ(std::bit_cast<uint64_t>(p), std::bit_cast<uint64_t>(byLoop))
            << describe({c.p, c.increment}, c.steps);
    }
}

} // namespace
