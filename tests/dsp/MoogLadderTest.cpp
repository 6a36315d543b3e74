/*
 * Checks the ladder filter's coefficient setup and its measured responses. ladderAt sets cutoff
 * and response type and runs update(), which derives cutoff, resonance, gain and the five mix
 * weights. process() then filters one sample at a time through four stages. The tests compare
 * those derived fields with independently computed values. They also drive sines, steady inputs
 * and impulses through process() to check slopes, DC gain, output scaling and stability, including
 * with non-finite modulation.
 */
#include "dsp/MoogLadder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

CMoogLadder ladderAt(double cutoff, int type = 0)
{
    CMoogLadder ladder;
    ladder.cutoffInput = cutoff;
    ladder.filterType = type;
    ladder.update();
    return ladder;
}

// Each response is a product of the stage low-pass H and its complement 1 - H:
// scale * H^lows * (1 - H)^highs. Expanding the binomial gives the weights of the input
// (H^0) and of the four stage outputs (H^1..H^4): a second computation of the mix table.
TEST(MoogLadder, ResponseMixesExpandLowPassAndComplementProducts)
{
    struct Response
    {
        int type;
        int lows, highs;
        double scale; // unit gain at the peak of the band-passes' ideal shape
    };
    const Response responses[] = {
        {0, 4, 0, 1}, {1, 2, 0, 1}, {2, 2, 2, 4}, {3, 1, 1, 2},
        {4, 0, 4, 1}, {5, 0, 2, 1}, {6, 4, 0, 1}, {-1, 4, 0, 1}, // outside the six: the first response
    };
    for (const Response& r : responses)
    {
        double weights[5] = {};
        // The binomial coefficient is updated for the next j before j increments. For the
        // band-pass 2 × H(1 - H) this gives weight 2 on the first stage and -2 on the second.
        for (int j = 0, binomial = 1; j <= r.highs; binomial = binomial * (r.highs - j) / (j + 1), ++j)
            weights[r.lows + j] += r.scale * binomial * ((j % 2) != 0 ? -1.0 : 1.0);
        CMoogLadder ladder = ladderAt(1000, r.type);
        EXPECT_EQ(ladder.mixA, weights[0]) << r.type;
        EXPECT_EQ(ladder.mixB, weights[1]) << r.type;
        EXPECT_EQ(ladder.mixC, weights[2]) << r.type;
        EXPECT_EQ(ladder.mixD, weights[3]) << r.type;
        EXPECT_EQ(ladder.mixE, weights[4]) << r.type;
    }
}

// Steady-state peak of a sine through the filter, after the transient has gone.
double sineGain(int type, double cutoff, double frequency)
{
    CMoogLadder ladder = ladderAt(cutoff, type);
    const double step = 2.0 * M_PI * frequency / 44100.0;
    double peak = 0.0;
    // One second at 44100; only the second half is measured, so the start-up transient is left
    // out.
    for (int i = 0; i < 44100; ++i)
    {
        const double y = ladder.process(std::sin(step * i));
        if (i > 22050)
            peak = std::fmax(peak, std::fabs(y));
    }
    return peak;
}

// Far from the cutoff a four-pole slope falls 24 dB per octave and a two-pole one 12 dB.
TEST(MoogLadder, SlopesFarFromTheCutoff)
{
    struct Case
    {
        int type;
        double f1, f2; // one octave apart, far into the stop band
        double dbPerOctave;
    };
    const Case cases[] = {
        {0, 2000, 4000, -24}, // LP24, cutoff 200 Hz
        {1, 2000, 4000, -12}, // LP12
        {4, 25, 50, 24},      // HP24: rising below the cutoff
        {5, 25, 50, 12},      // HP12
    };
    for (const Case& c : cases)
    {
        // Low-passes use a 200 Hz cutoff and are measured a decade above it; high-passes use 800
        // Hz and are measured five octaves below.
        const double a1 = sineGain(c.type, c.type < 4 ? 200.0 : 800.0, c.f1);
        const double a2 = sineGain(c.type, c.type < 4 ? 200.0 : 800.0, c.f2);
        // The gain change per octave in dB is 20 log10 of the amplitude ratio, allowed within 1.5
        // dB.
        EXPECT_NEAR(20.0 * std::log10(a2 / a1), c.dbPerOctave, 1.5) << c.type;
    }
}

TEST(MoogLadder, ResonanceClamp)
{
    struct Case
    {
        double resonance, mod, k;
    };
    // The cases fit k = 4 × (resonance + mod) held within 0 .. 3.96: 0.25 + 0.25 gives 2, 1.49
    // clamps to 3.96 and -0.5 to 0.
    const Case cases[] = {{0.99, 0, 3.96}, {0.99, 0.5, 3.96}, {0.5, -1, 0.0}, {0.25, 0.25, 2.0}};
    for (const Case& c : cases)
    {
        CMoogLadder ladder;
        ladder.cutoffInput = 1000;
        ladder.setResonance(c.resonance);
        ladder.resonanceMod = c.mod;
        ladder.update();
        EXPECT_DOUBLE_EQ(ladder.resonanceK, c.k);
    }
}

TEST(MoogLadder, CutoffFromInputOffsetAndModulation)
{
    struct Case
    {
        double input, offset, mod, expected;
    };
    // A 12-semitone offset and a 0.125 mod each double the cutoff. So mod 1 is eight octaves, 256
    // kHz, clamped to 18000, and a zero input is raised to 20.
    const Case cases[] = {
        {1000, 12, 0, 2000},      {1000, 0, 0.125, 2000}, {1000, 0, 1, 18000},
        {1000, -12, 0.125, 1000}, {0, 0, 0, 20},
    };
    for (const Case& c : cases)
    {
        CMoogLadder ladder;
        ladder.cutoffInput = c.input;
        ladder.setCutoffMod(c.offset);
        ladder.cutoffMod = c.mod;
        ladder.update();
        EXPECT_DOUBLE_EQ(ladder.cutoff, c.expected);
    }
}

TEST(MoogLadder, CutoffControlNameReachesTheFilter)
{
    CMoogLadder ladder;
    ladder.cutoffControl = 3000;
    ladder.update();
    EXPECT_EQ(ladder.cutoff, 3000);
}

TEST(MoogLadder, DcGainPerResponse)
{
    struct Case
    {
        int type;
        double dc;
    };
    // without resonance the low-passes pass DC and the band- and high-passes reject it
    const Case cases[] = {{0, 1}, {1, 1}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
    for (const Case& c : cases)
    {
        CMoogLadder ladder = ladderAt(800, c.type);
        // -40 dB is a factor of 0.01, so a settled low-pass gives 0.5 × 0.01 and the others 0.
        ladder.setGainDb(-40);
        double y = 0;
        for (int i = 0; i < 20000; ++i)
            y = ladder.process(0.5);
        EXPECT_NEAR(y, 0.5 * 0.01 * c.dc, 1e-9) << c.type;
    }
}

TEST(MoogLadder, BoostAndGain)
{
    struct Case
    {
        bool on;
        double amount, gainDb, factor;
    };
    // Boost at ±1 scales by 10^(±1.2), that is ±24 dB. With boost off the amount is ignored, and
    // 12 dB of gain is 10^0.6.
    const Case cases[] = {
        {false, 1, 0, 1},
        {true, 1, 0, std::pow(10, 1.2)},
        {true, -1, 0, std::pow(10, -1.2)},
        {false, 0, 12, std::pow(10, 0.6)},
    };
    for (const Case& c : cases)
    {
        CMoogLadder plain = ladderAt(2000);
        CMoogLadder ladder = ladderAt(2000);
        ladder.boostOn = c.on;
        ladder.boostAmount = c.amount;
        ladder.setGainDb(c.gainDb);
        for (int i = 0; i < 10; ++i)
        {
            double x = std::sin(i * 0.3);
            // Each sample must equal an unboosted twin's output times the factor, so boost and
            // gain only scale what the stages produce.
            EXPECT_NEAR(ladder.process(x), plain.process(x) * c.factor, 1e-12);
        }
    }
}

TEST(MoogLadder, ResetKeepsSettings)
{
    CMoogLadder ladder = ladderAt(1500, 3);
    ladder.setResonance(0.7);
    ladder.setGainDb(6);
    ladder.update();
    ladder.process(1.0);
    double k = ladder.resonanceK, a0 = ladder.alpha0, gain = ladder.outputGain;
    // reset() clears the stage memories yet keeps the derived coefficients; mixB stays at 2, the
    // type 3 band-pass weight.
    ladder.reset();
    EXPECT_EQ(ladder.stage1.z1, 0.0);
    EXPECT_EQ(ladder.stage4.z1, 0.0);
    EXPECT_EQ(ladder.resonanceK, k);
    EXPECT_EQ(ladder.alpha0, a0);
    EXPECT_EQ(ladder.outputGain, gain);
    EXPECT_EQ(ladder.mixB, 2.0);
}

TEST(MoogLadder, SampleRateOnlyThroughSetSampleRate)
{
    CMoogLadder a = ladderAt(1000);
    CMoogLadder b;
    b.setSampleRate(96000);
    b.cutoffInput = 1000;
    b.update();
    EXPECT_NE(a.stage1.alpha, b.stage1.alpha);
    // At the default 44100 the one-pole coefficient is tan(π fc / fs) / (1 + tan(π fc / fs)); a
    // rate changed through setSampleRate gives a different one.
    EXPECT_NEAR(a.stage1.alpha, std::tan(M_PI * 1000 / 44100) / (1 + std::tan(M_PI * 1000 / 44100)), 1e-15);
}

TEST(MoogLadder, StableAtLowRatesWithFullResonance)
{
    // an 18 kHz cutoff lies above Nyquist here; the ring-out must still decay
    for (double rate : {22050.0, 32000.0, 44100.0})
    {
        CMoogLadder ladder;
        ladder.setSampleRate(rate);
        ladder.cutoffInput = 18000;
        ladder.setResonance(0.99);
        ladder.update();
        double early = 0, late = 0;
        for (int i = 0; i < 20000; ++i)
        {
            // A unit impulse then silence: the early peak holds the ring, and the last thousand
            // samples must peak lower.
            double y = std::fabs(ladder.process(i == 0 ? 1.0 : 0.0));
            ASSERT_TRUE(std::isfinite(y)) << rate;
            if (i < 1000)
                early = std::fmax(early, y);
            else if (i >= 19000)
                late = std::fmax(late, y);
        }
        EXPECT_LT(late, early) << rate;
    }
}

TEST(MoogLadder, NonFiniteModulationStaysFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 1e300 joins the non-finite values as a finite input far outside any control range.
    for (double bad : {inf, -inf, nan, 1e300})
    {
        for (int type = 0; type < 6; ++type)
        {
            CMoogLadder ladder;
            ladder.filterType = type;
            ladder.cutoffInput = 1000;
            ladder.cutoffMod = bad;
            ladder.resonanceMod = bad;
            ladder.boostOn = true;
            ladder.boostAmount = bad;
            ladder.update();
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE(std::isfinite(ladder.process(std::sin(i * 0.1)))) << bad << " type " << type;
        }
    }
}

} // namespace
