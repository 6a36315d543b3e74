/*
 * Checks CWaveTableOsc, which reads 512-entry tables with linear interpolation. It picks one of a
 * set's band tables by base frequency, or falls back to its own sine table, and can combine two
 * reads in difference or product mode. The fixture installs every row of a TestBank, and playAt
 * sets the table number and frequency before update, which makes the band choice. Tests call start
 * before render; render steps readPosition, which must stay within 0 .. 512. Given a pointer,
 * render also writes its output there.
 */
#include "dsp/WaveTableOsc.h"
#include "tests/dsp/TestTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

class WaveTableOscTest : public ::testing::Test
{
protected:
    // Installs every table set of the bank, so a band search has tables to land on.
    void SetUp() override { installAllRows(osc, bank); }

    void playAt(double hz, int table)
    {
        osc.tableNumber = table;
        osc.baseFrequency = hz;
        osc.update();
    }

    TestBank bank;
    CWaveTableOsc osc;
};

TEST_F(WaveTableOscTest, BandChoiceByFrequency)
{
    struct Case
    {
        double hz;
        int band; // -1: own sine table
    };
    // Frequencies at or below 27.5 Hz, including 0 and negative ones, take band 0. A band starts
    // just above its edge: 27.6 takes band 1, 440 takes band 17 and 439.9999 stays in 16. Above
    // 9956 Hz no band fits, so the oscillator's own sine plays.
    const Case cases[] = {
        {27.5, 0},      {10.0, 0},   {0.0, 0},     {-300.0, 0},  {27.6, 1},
        {439.9999, 16}, {440.0, 17}, {9956.0, 34}, {9956.2, -1}, {15000.0, -1},
    };
    for (const Case& c : cases)
    {
        playAt(c.hz, 5);
        // sineTable belongs to the oscillator, not the bank, so that expectation is read from osc.
        const double* expected = c.band < 0 ? osc.sineTable : bank.sets[5][c.band];
        EXPECT_EQ(osc.currentTable, expected) << c.hz;
    }
}

// The band search starts where the previous one ended; whatever path the pitch takes
// (glides both ways, jumps, band edges, out of range and back) it must land where a
// search from scratch lands.
TEST_F(WaveTableOscTest, BandFollowsAnyPitchPathLikeAFreshSearch)
{
    std::vector<double> path;
    for (double hz = 20.0; hz < 14000.0; hz *= 1.01)
        path.push_back(hz);
    for (double hz = 14000.0; hz > 15.0; hz /= 1.013)
        path.push_back(hz);
    for (int i = 0; i < zarn::CBandThresholds::kCount; ++i)
    {
        const double edge = zarn::kBandThresholds.value[i];
        // Each threshold, its neighbours either side, then the threshold again, so the incremental
        // search crosses every edge both ways.
        path.insert(path.end(), {edge, std::nextafter(edge, 0.0), std::nextafter(edge, 1e9), edge});
    }
    path.insert(path.end(), {440.0, 27.0, 9956.2, 30.0, 20480.0, 439.0, -50.0, 5000.0, 28.0});

    for (double hz : path)
    {
        playAt(hz, 5);
        CWaveTableOsc fresh;
        installAllRows(fresh, bank);
        fresh.tableNumber = 5;
        fresh.baseFrequency = hz;
        fresh.update();
        // The two oscillators own separate sine tables, so a sine choice is compared as the
        // playing oscillator's own sine.
        const bool sine = fresh.currentTable == fresh.sineTable;
        EXPECT_EQ(osc.currentTable, sine ? osc.sineTable : fresh.currentTable) << hz;
    }
}

TEST_F(WaveTableOscTest, TableZeroAlwaysPlaysOwnSine)
{
    for (double hz : {20.0, 440.0, 5000.0})
    {
        playAt(hz, 0);
        EXPECT_EQ(osc.currentTable, osc.sineTable);
    }
}

TEST_F(WaveTableOscTest, UnknownTableNumberKeepsPreviousTableWhileABandIsFound)
{
    playAt(440.0, 7);
    // 38 names no table, so table 7's 440 Hz band stays even at 100 Hz; above the top band the
    // sine still takes over.
    playAt(100.0, 38);
    EXPECT_EQ(osc.currentTable, bank.sets[7][17]);
    playAt(12000.0, 38);
    EXPECT_EQ(osc.currentTable, osc.sineTable);
}

TEST_F(WaveTableOscTest, InstallWaveTableFillsLaterRows)
{
    CWaveTableOsc fresh;
    // Installing at index 3 fills rows 5 to 37 and leaves row 4 empty. Index 4 then writes row 6
    // and later rows but not row 5. Indices 0 and 36 leave row 37 unchanged.
    fresh.installWaveTable(bank.sets[9], 3);
    for (int row = 5; row <= 37; ++row)
        EXPECT_EQ(fresh.bandTable(row, 0), bank.sets[9][0]) << row;
    EXPECT_EQ(fresh.bandTable(4, 0), nullptr);
    fresh.installWaveTable(bank.sets[11], 4);
    EXPECT_EQ(fresh.bandTable(5, 0), bank.sets[9][0]);
    EXPECT_EQ(fresh.bandTable(6, 0), bank.sets[11][0]);
    EXPECT_EQ(fresh.bandTable(37, 35), bank.sets[11][35]);
    fresh.installWaveTable(bank.sets[12], 0);
    fresh.installWaveTable(bank.sets[12], 36);
    EXPECT_EQ(fresh.bandTable(37, 0), bank.sets[11][0]);
}

TEST_F(WaveTableOscTest, RenderedValueNamesTheTable)
{
    playAt(440.0, 3);
    osc.start();
    // Each bank table holds a marker for its table and band, so one sample shows which table was
    // read.
    EXPECT_EQ(osc.render(nullptr), TestBank::marker(3, 17));
}

TEST_F(WaveTableOscTest, InterpolationWrapsAndRunsInSinglePrecision)
{
    double table[512];
    for (int i = 0; i < 512; ++i)
        table[i] = 0.1 * i + 0.013;
    osc.installSineTable(table);
    osc.start();
    osc.readPosition = 511.5;
    float frac = 0.5f;
    // At 511.5 the read wraps: entry 0 is the upper neighbour, weighted by the fraction, and entry
    // 511 takes the complement, all in float; exact equality needs render to use the same float
    // arithmetic.
    float expected = static_cast<float>(table[0]) * frac + (1.0f - frac) * static_cast<float>(table[511]);
    EXPECT_EQ(osc.render(nullptr), static_cast<double>(expected));

    osc.readPosition = 10.3;
    frac = static_cast<float>(10.3 - 10);
    expected = static_cast<float>(table[11]) * frac + (1.0f - frac) * static_cast<float>(table[10]);
    EXPECT_EQ(osc.render(nullptr), static_cast<double>(expected));
}

TEST_F(WaveTableOscTest, ReadPositionStaysInTableForLargeIncrements)
{
    playAt(20480.0, 0);
    osc.start();
    // 237.8 fits 512 × 20480 / 44100 ≈ 237.77 entries per sample; the position must still wrap
    // back into the table every sample.
    EXPECT_NEAR(osc.tableIncrement, 237.8, 0.1);
    for (int i = 0; i < 1000; ++i)
    {
        osc.render(nullptr);
        ASSERT_GE(osc.readPosition, 0.0);
        ASSERT_LT(osc.readPosition, 512.0);
    }
    playAt(-20480.0, 0);
    for (int i = 0; i < 1000; ++i)
    {
        osc.render(nullptr);
        ASSERT_GE(osc.readPosition, 0.0);
        ASSERT_LT(osc.readPosition, 512.0);
    }
}

TEST_F(WaveTableOscTest, StoppedOscillatorRendersSilenceAndHoldsPosition)
{
    osc.readPosition = 100.0;
    double q = 5.0;
    // Before start, render gives 0, writes 0 through the pointer and leaves the position where it
    // was.
    EXPECT_EQ(osc.render(&q), 0.0);
    EXPECT_EQ(q, 0.0);
    EXPECT_EQ(osc.readPosition, 100.0);
}

TEST_F(WaveTableOscTest, QuadratureGetsTheOutput)
{
    playAt(440.0, 0);
    osc.start();
    osc.readPosition = 64.0;
    double q = 0.0;
    double out = osc.render(&q);
    EXPECT_EQ(q, out);
    // Position 64 is one eighth of 512, so the sine table reads sin(π/4).
    EXPECT_NEAR(out, std::sin(M_PI / 4), 1e-6);
}

TEST_F(WaveTableOscTest, ArithmeticModes)
{
    playAt(440.0, 0);
    osc.reset();
    osc.start();
    osc.setDifferenceMode();
    // With no offsets, both reads of difference mode land on one position, so every output is
    // exactly 0.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(osc.render(nullptr), 0.0);

    // product: the DC-blocked square of the sine
    CWaveTableOsc product;
    product.installSineTable(bank.sine);
    product.update();
    product.start();
    product.setProductMode();
    CDcBlocker reference;
    CWaveTableOsc plain;
    plain.installSineTable(bank.sine);
    plain.update();
    plain.start();
    for (int i = 0; i < 100; ++i)
    {
        double s = plain.render(nullptr);
        // A plain oscillator and a separate CDcBlocker rebuild each expected product sample; the
        // two blockers start in the same state and see the same squares.
        ASSERT_EQ(product.render(nullptr), reference.process(s * s));
    }
}

TEST_F(WaveTableOscTest, PhaseOffsetMovesOnlyTheFirstRead)
{
    playAt(440.0, 0);
    osc.start();
    osc.setDifferenceMode();
    osc.setPhaseOffset(0.25, 1.0); // a quarter table
    // 128 is 0.25 × 512 × 1.0.
    EXPECT_EQ(osc.phaseOffset, 128.0);
    double out = osc.render(nullptr);
    EXPECT_NEAR(out, 1.0, 1e-6); // sin(quarter) - sin(0) through a fresh blocker
}

TEST_F(WaveTableOscTest, SecondReadOffsetWraps)
{
    struct Case
    {
        double offset, mod;
    };
    // 0.75 + 0.5 x 1.0 = 1.25 tables, the same position as 0.25
    const Case cases[] = {{0.75, 1.0}, {0.25, 0.0}, {-0.75, 0.0}};
    double first = 0.0;
    for (const Case& c : cases)
    {
        CWaveTableOsc o;
        o.installSineTable(bank.sine);
        o.update();
        o.start();
        o.setDifferenceMode();
        o.setSecondReadOffset(c.offset);
        o.secondReadOffsetMod = c.mod;
        double out = o.render(nullptr);
        if (&c == cases)
            first = out;
        EXPECT_EQ(out, first);
    }
    // Difference mode gives first read minus second read: sin(0) − sin(quarter) = −1, the reverse
    // of the phase-offset case. The −0.75 case wraps to 0.25 as well.
    EXPECT_NEAR(first, -1.0, 1e-6);
}

TEST_F(WaveTableOscTest, UnknownReadModeIsSilent)
{
    playAt(440.0, 3);
    osc.start();
    osc.readMode = 3;
    // A read mode outside the known ones outputs silence.
    EXPECT_EQ(osc.render(nullptr), 0.0);
}

TEST_F(WaveTableOscTest, LevelAndBoost)
{
    osc.setLevelDb(-6.0);
    // −6 dB is 10^(−6/20) ≈ 0.501.
    EXPECT_NEAR(osc.level, 0.501, 0.001);
    osc.setLevelDb(0.0);
    EXPECT_EQ(osc.level, 1.0);

    playAt(440.0, 3);
    osc.start();
    const double plain = TestBank::marker(3, 17);
    osc.boostAmount = 1.0;
    // boostAmount has no effect until boostOn is set; then an amount of 1 multiplies by 10^1.2,
    // that is 24 dB.
    EXPECT_EQ(osc.render(nullptr), plain);
    osc.boostOn = true;
    EXPECT_NEAR(osc.render(nullptr), plain * std::pow(10.0, 1.2), 1e-9);
}

TEST_F(WaveTableOscTest, NonFiniteModulationNeverLeavesTheTable)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double bad : {inf, -inf, nan, 1e300, -1e300})
    {
        CWaveTableOsc o;
        installAllRows(o, bank);
        o.tableNumber = 4;
        o.setDifferenceMode();
        o.pitchMod = bad;
        o.secondReadOffsetMod = bad;
        o.boostOn = true;
        o.boostAmount = bad;
        o.setPhaseOffset(bad, 3.0);
        o.update();
        o.start();
        for (int i = 0; i < 64; ++i)
        {
            ASSERT_TRUE(std::isfinite(o.render(nullptr))) << bad;
            ASSERT_GE(o.readPosition, 0.0);
            ASSERT_LT(o.readPosition, 512.0);
        }
    }
}

TEST(WaveTableOscWrap, PositionTable)
{
    struct Case
    {
        double in, out;
    };
    // Positions wrap modulo 512 into 0 .. 512: 1300 − 1024 = 276 and −1300 + 1536 = 236. −1e-20
    // must give 0, not 512, although adding 512 to it rounds to 512.
    const Case cases[] = {{0.0, 0.0},    {511.75, 511.75}, {512.0, 0.0},     {-0.5, 511.5},
                          {-1e-20, 0.0}, {1300.0, 276.0},  {-1300.0, 236.0}, {1e18, std::fmod(1e18, 512.0)}};
    for (const Case& c : cases)
        EXPECT_EQ(CWaveTableOsc::wrapPosition(c.in), c.out) << c.in;
}

} // namespace
