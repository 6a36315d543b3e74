/*
 * Checks the stack of four detuned wavetable oscillators against its inner oscillators.
 * setFrequencyAndSpread and update() retune inner1 .. inner4 around the note, and renderSample
 * sums their outputs scaled by volume and a quarter. The tests replay the inners one by one on
 * copies. They require the stack's side-by-side retune and reads, and its lane path, to match
 * those copies bit for bit. TestBank rows are installed into each stack that renders, so the table
 * number picks a known waveform.
 */
#include "dsp/SevenOsc.h"
#include "dsp/ZeroBits.h"
#include "tests/dsp/TestTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Compares all four inner frequencies with one tolerance; 0 demands exact equality.
void expectInnerFrequencies(const CSevenOsc& stack, const double (&hz)[4], double tolerance)
{
    EXPECT_NEAR(stack.inner1.frequency, hz[0], tolerance);
    EXPECT_NEAR(stack.inner2.frequency, hz[1], tolerance);
    EXPECT_NEAR(stack.inner3.frequency, hz[2], tolerance);
    EXPECT_NEAR(stack.inner4.frequency, hz[3], tolerance);
}

// The note-on retune and the control update tune alike, so re-applying the controls leaves
// a held note's partials exactly where they were.
TEST(SevenOsc, FullSpreadTunings)
{
    CSevenOsc stack;
    stack.setFrequencyAndSpread(440.0f, 1.0);
    stack.update();
    // Full spread around 440 puts inner3 on the note, two inners above it and inner4 below.
    expectInnerFrequencies(stack, {461.79, 452.22, 440.0, 412.90}, 0.01);
    const double atNoteOn[4] = {stack.inner1.frequency, stack.inner2.frequency, stack.inner3.frequency,
                                stack.inner4.frequency};
    stack.setSpread(1.0);
    stack.update();
    expectInnerFrequencies(stack, atNoteOn, 0.0);
}

TEST(SevenOsc, ZeroSpreadPutsAllOnTheNote)
{
    CSevenOsc stack;
    stack.setFrequencyAndSpread(300.0f, 0.0);
    stack.update();
    expectInnerFrequencies(stack, {300, 300, 300, 300}, 0.0);
}

TEST(SevenOsc, SpreadBeforeAnyNoteDetunesAround440)
{
    CSevenOsc stack;
    stack.setSpread(1.0);
    stack.update();
    // Before any note the base frequency is 440, so spread detunes around it.
    expectInnerFrequencies(stack, {461.79, 452.22, 440.0, 412.90}, 0.01);
}

TEST(SevenOsc, NoteFrequencyIsSinglePrecision)
{
    CSevenOsc stack;
    stack.setFrequencyAndSpread(static_cast<float>(1000.1), 0.0);
    // The note enters as a float, so 1000.1 widens to the nearest float, 1000.0999755859375, in
    // the stack and its inners.
    EXPECT_EQ(stack.baseFrequency, 1000.0999755859375);
    EXPECT_EQ(stack.inner3.baseFrequency, 1000.0999755859375);
}

TEST(SevenOsc, OctaveMovesAllFourTogether)
{
    CSevenOsc stack;
    stack.setFrequencyAndSpread(440.0f, 1.0);
    stack.update();
    double before[4] = {stack.inner1.frequency, stack.inner2.frequency, stack.inner3.frequency,
                        stack.inner4.frequency};
    stack.octave = 1;
    stack.update();
    // An octave doubles each inner frequency, keeping the spread ratios.
    expectInnerFrequencies(stack, {2 * before[0], 2 * before[1], 2 * before[2], 2 * before[3]}, 1e-9);
}

TEST(SevenOsc, ZeroSpreadSineNearlyCancels)
{
    TestBank bank;
    CSevenOsc stack;
    installAllRows(stack, bank);
    stack.setFrequencyAndSpread(441.0f, 0.0);
    stack.update();
    stack.start();
    double peak = 0.0;
    for (int i = 0; i < 200; ++i)
        peak = std::max(peak, std::fabs(stack.render(nullptr)));
    // The inners start at different read positions, so four equal sines at 441 Hz sum to a small
    // peak, pinned near 0.11 over 200 samples.
    EXPECT_NEAR(peak, 0.11, 0.005);
}

TEST(SevenOsc, SpreadModulation)
{
    CSevenOsc stack;
    stack.setFrequencyAndSpread(440.0f, 0.5);
    stack.spreadModOn = true;
    // Spread plus the route, 0.5 - 0.7, is held at 0, so all four sit on the note; render()
    // applies the route without an update() call.
    stack.spreadMod = -0.7;
    stack.render(nullptr);
    expectInnerFrequencies(stack, {440, 440, 440, 440}, 0.0);

    // 0.5 + 0.5 reaches full spread, matching a stack set to spread 1.
    stack.spreadMod = 0.5;
    stack.render(nullptr);
    CSevenOsc reference;
    reference.setSpread(1.0);
    reference.update();
    expectInnerFrequencies(
        stack, {reference.inner1.frequency, reference.inner2.frequency, 440.0, reference.inner4.frequency},
        1e-9);
}

TEST(SevenOsc, QuadraturePointer)
{
    TestBank bank;
    CSevenOsc stack;
    installAllRows(stack, bank);
    stack.update();
    double q = 7.0;
    // Before start(), render gives 0 and writes 0 through the pointer; once started, it leaves the
    // pointer's target as it was.
    EXPECT_EQ(stack.render(&q), 0.0);
    EXPECT_EQ(q, 0.0);
    stack.start();
    q = 7.0;
    stack.render(&q);
    EXPECT_EQ(q, 7.0);
}

TEST(SevenOsc, StartKeepsInnerPhases)
{
    CSevenOsc stack;
    // Inners 2 to 4 start at fixed read offsets that reset() and start() keep.
    EXPECT_EQ(stack.inner2.readPosition, 128.0);
    EXPECT_EQ(stack.inner3.readPosition, 230.4);
    EXPECT_EQ(stack.inner4.readPosition, 358.4);
    stack.reset();
    stack.start();
    EXPECT_EQ(stack.inner4.readPosition, 358.4);
}

TEST(SevenOsc, TableNumberReachesInnerOscillators)
{
    TestBank bank;
    CSevenOsc stack;
    installAllRows(stack, bank);
    stack.tableNumber = 6;
    stack.setFrequencyAndSpread(440.0f, 0.0);
    stack.update();
    stack.start();
    // The first read of table 6 must be the bank's marker for that table and index 17, which shows
    // the number reached the inners.
    EXPECT_DOUBLE_EQ(stack.render(nullptr), TestBank::marker(6, 17));
}

// The four reads taken side by side give the bits of the inner oscillators' own renders,
// whatever their gains, modes, offsets and positions (the last three send the stack back
// to the one-by-one reads).
TEST(SevenOsc, SideBySideReadsMatchTheInnerRenders)
{
    TestBank bank;
    struct Case
    {
        const char* name;
        void (*change)(CSevenOsc&);
    };
    const Case cases[] = {
        {"nothing",
         [](CSevenOsc&) {
         }},
        {"gains",
         [](CSevenOsc& o) {
             o.inner2.level = 0.5;
             o.inner3.amplitudeMod = -0.3;
         }},
        {"difference mode",
         [](CSevenOsc& o) {
             o.inner1.setDifferenceMode();
         }},
        {"boost",
         [](CSevenOsc& o) {
             o.inner4.boostOn = true;
             o.inner4.boostAmount = 0.5;
         }},
        {"offset",
         [](CSevenOsc& o) {
             o.inner2.phaseOffset = 100.25;
         }},
        {"position outside",
         [](CSevenOsc& o) {
             o.inner3.readPosition = 600.5;
         }},
        {"position NaN",
         [](CSevenOsc& o) {
             o.inner1.readPosition = std::nan("");
         }},
        {"step wraps",
         [](CSevenOsc& o) {
             o.inner4.readPosition = 511.9;
         }},
        {"stopped inner",
         [](CSevenOsc& o) {
             o.inner2.stop();
         }},
    };
    for (const Case& c : cases)
    {
        CSevenOsc stack;
        installAllRows(stack, bank);
        stack.tableNumber = 0; // the sine table: every read position gives its own value
        stack.setFrequencyAndSpread(523.25f, 0.8);
        stack.update();
        stack.start();
        for (int i = 0; i < 40; ++i)
        {
            // The change lands at frame 10, after ten frames of side-by-side reads.
            if (i == 10)
                c.change(stack);
            // Copies taken before the frame render one by one to give the expected sum, while the
            // stack renders its own inners.
            CWaveTableOsc inner[4] = {stack.inner1, stack.inner2, stack.inner3, stack.inner4};
            double s[4];
            for (int k = 0; k < 4; ++k)
                s[k] = inner[k].renderSample(nullptr);
            // The sum order and the factors 1.0 and 0.25 mirror the stack's arithmetic, since
            // bit-equal output needs the same rounding steps.
            const double expected = (s[1] + s[0] + s[2] + s[3]) * stack.volume * 1.0 * 0.25;
            ASSERT_TRUE(sameBits(stack.renderSample(nullptr), expected)) << c.name << " frame " << i;
            const CWaveTableOsc* after[4] = {&stack.inner1, &stack.inner2, &stack.inner3, &stack.inner4};
            for (int k = 0; k < 4; ++k)
            {
                // After each frame every inner's read position and boost gain must match its
                // copy's, so both paths advance the state alike.
                ASSERT_TRUE(sameBits(after[k]->readPosition, inner[k].readPosition)) << c.name << " " << k;
                ASSERT_TRUE(sameBits(after[k]->boostGain, inner[k].boostGain)) << c.name << " " << k;
            }
        }
    }
}

// The frequency step taken side by side leaves each inner oscillator as its own update
// leaves it, clamps and NaNs included.
TEST(SevenOsc, SideBySideRetuneMatchesTheInnerUpdates)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        double pitchMod;
        double linearFmHz;    // into inner 2
        double pulseWidthMod; // into inner 3
        float note;
    };
    const Case cases[] = {
        {"plain", 0.1, 0.0, 0.0, 440.0f},
        {"NaN pitch", nan, 0.0, 0.0, 440.0f},
        {"above the top", 2.0, 0.0, 0.0, 12000.0f},
        {"below the bottom", 0.0, -1e6, 0.0, 100.0f},
        {"infinite FM", 0.0, inf, 0.0, 100.0f},
        {"NaN FM", 0.0, nan, 0.0, 100.0f},
        {"negative zero", 0.0, -0.0, 0.0, -0.0f},
        {"NaN width", 0.0, 0.0, nan, 440.0f},
        {"wide", 0.0, 0.0, 5.0, 440.0f},
    };
    TestBank bank;
    for (const Case& c : cases)
    {
        CSevenOsc stack;
        installAllRows(stack, bank);
        stack.tableNumber = 3;
        stack.setFrequencyAndSpread(c.note, 0.7);
        stack.pitchMod = c.pitchMod;
        stack.inner2.linearFmHz = c.linearFmHz;
        stack.inner3.pulseWidthMod = c.pulseWidthMod;
        // Copies taken before updateInner() are brought up by their own updateTable(), using the
        // stack's table number and each inner's fixed ratio.
        CWaveTableOsc inner[4] = {stack.inner1, stack.inner2, stack.inner3, stack.inner4};
        stack.updateInner();
        const CWaveTableOsc* after[4] = {&stack.inner1, &stack.inner2, &stack.inner3, &stack.inner4};
        for (int k = 0; k < 4; ++k)
        {
            inner[k].tableNumber = stack.tableNumber;
            inner[k].setRatio(after[k]->fixedRatio);
            inner[k].updateTable();
            EXPECT_TRUE(sameBits(after[k]->frequency, inner[k].frequency)) << c.name << " " << k;
            EXPECT_TRUE(sameBits(after[k]->phaseIncrement, inner[k].phaseIncrement)) << c.name << " " << k;
            EXPECT_TRUE(sameBits(after[k]->tableIncrement, inner[k].tableIncrement)) << c.name << " " << k;
            EXPECT_TRUE(sameBits(after[k]->pulseWidth, inner[k].pulseWidth)) << c.name << " " << k;
            // Each oscillator has its own sine table. So when the copy lands on its sine, the
            // stack's inner must land on its own rather than the copy's; any other table is
            // compared by address.
            const bool ownSine = inner[k].currentTable == inner[k].sineTable;
            EXPECT_EQ(after[k]->currentTable, ownSine ? after[k]->sineTable : inner[k].currentTable)
                << c.name << " " << k;
        }
    }
}

TEST(SevenOsc, ExtremeModulationStaysFinite)
{
    TestBank bank;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Infinite, NaN and huge values on spread, pitch and boost together must still render finite
    // samples.
    for (double bad : {inf, -inf, nan, 1e300})
    {
        CSevenOsc stack;
        installAllRows(stack, bank);
        stack.tableNumber = 3;
        stack.spreadModOn = true;
        stack.spreadMod = bad;
        stack.pitchMod = bad;
        stack.boostOn = true;
        stack.boostAmount = bad;
        stack.update();
        stack.start();
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE(std::isfinite(stack.render(nullptr))) << bad;
    }
}

} // namespace

// The inners in lanes render every frame and leave every inner field as updateInner() and
// renderSample() do, across runs of frames entered and left as the voice loop does.
TEST(SevenOsc, LanesRenderAsTheScalarFrames)
{
    // The lane path needs AVX2; without it the test skips rather than fails.
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "the lanes need AVX2";
    struct Case
    {
        const char* name;
        bool entersLanes;
        // Runs once on the scalar stack before update() and start(), so the lane copy inherits it.
        void (*setUp)(CSevenOsc&);
        void (*frame)(CSevenOsc&, int); // the frame's inputs, before its step
        // True only for the case that sets a new note every frame; it is passed to renderLaneFrame
        // with each frame.
        bool glides;
    };
    const Case cases[] = {
        {"pitch sweeping across bands", true, [](CSevenOsc&) {},
         [](CSevenOsc& o, int i) { o.pitchMod = 0.02 * std::sin(i * 0.05) + i * 0.0004; }, false},
        {"steady", true, [](CSevenOsc&) {}, [](CSevenOsc&, int) {}, false},
        {"glide", true, [](CSevenOsc&) {},
         [](CSevenOsc& o, int i) { o.setFrequencyAndSpread(static_cast<float>(220.0 + 7.5 * i), 0.6); },
         true},
        {"boost moving", true, [](CSevenOsc& o) { o.boostOn = true; },
         [](CSevenOsc& o, int i) { o.boostAmount = 0.01 * (i % 17); }, false},
        {"read outside the table", true, [](CSevenOsc& o) { o.inner2.phaseOffset = 100.25; },
         [](CSevenOsc& o, int i) { o.pitchMod = 0.001 * i; }, false},
        {"NaN and wild pitch", true, [](CSevenOsc& o) { o.inner3.linearFmHz = -30000.0; },
         [](CSevenOsc& o, int i) {
             o.pitchMod = i % 50 == 7 ? std::numeric_limits<double>::quiet_NaN() : (i % 9) * 0.3 - 1.0;
         },
         false},
        {"width and FM held", true,
         [](CSevenOsc& o) {
             o.inner1.pulseWidthMod = 0.4;
             o.inner4.linearFmHz = 3.5;
             o.inner2.level = 0.5;
             o.inner3.amplitudeMod = -0.3;
         },
         [](CSevenOsc& o, int i) { o.pitchModSemitones = i * 0.01; }, false},
        {"difference mode stays scalar", false, [](CSevenOsc& o) { o.inner1.setDifferenceMode(); },
         [](CSevenOsc& o, int i) { o.pitchMod = 0.001 * i; }, false},
        {"spread route stays scalar", false,
         [](CSevenOsc& o) {
             o.spreadModOn = true;
             o.spreadMod = 0.2;
         },
         [](CSevenOsc&, int) {}, false},
    };
    TestBank bank;
    for (const Case& c : cases)
    {
        CSevenOsc scalar;
        installAllRows(scalar, bank);
        scalar.tableNumber = 5;
        scalar.octave = 1;
        scalar.semitones = -3;
        scalar.cents = 7;
        scalar.setFrequencyAndSpread(180.0f, 0.6);
        c.setUp(scalar);
        scalar.update();
        scalar.start();
        // The lane stack starts as an exact copy of the scalar one after update() and start(), so
        // any later difference comes from the paths.
        CSevenOsc lanes = scalar;
        for (int run = 0; run < 12; ++run)
        {
            // enterLanes() reports whether the lane path is taken. Difference mode and the spread
            // route keep a stack scalar, and its frames then fall back to updateInner() and
            // renderSample().
            const bool entered = lanes.enterLanes();
            ASSERT_EQ(entered, c.entersLanes) << c.name;
            for (int f = 0; f < 32; ++f)
            {
                const int i = run * 32 + f;
                // Frames where i % 40 is 3 skip the retune, so the lane path must also render with
                // unchanged tuning.
                const bool retune = i % 40 != 3; // some frames with nothing to update
                c.frame(scalar, i);
                c.frame(lanes, i);
                if (retune)
                    scalar.updateInner();
                const double expected = scalar.renderSample(nullptr);
                double got = 0.0;
                if (entered)
                {
                    // One lane frame does the optional retune and the render together, and must
                    // equal the scalar updateInner() then renderSample() bit for bit.
                    got = lanes.renderLaneFrame(retune, c.glides);
                }
                else
                {
                    if (retune)
                        lanes.updateInner();
                    got = lanes.renderSample(nullptr);
                }
                ASSERT_TRUE(sameBits(got, expected)) << c.name << " frame " << i;
            }
            if (entered)
                lanes.leaveLanes();
            const CWaveTableOsc* want[4] = {&scalar.inner1, &scalar.inner2, &scalar.inner3, &scalar.inner4};
            const CWaveTableOsc* have[4] = {&lanes.inner1, &lanes.inner2, &lanes.inner3, &lanes.inner4};
            for (int k = 0; k < 4; ++k)
            {
                using Field = double CWaveTableOsc::*;
                const Field fields[] = {&CWaveTableOsc::readPosition,   &CWaveTableOsc::frequency,
                                        &CWaveTableOsc::phaseIncrement, &CWaveTableOsc::tableIncrement,
                                        &CWaveTableOsc::pulseWidth,     &CWaveTableOsc::fixedRatio,
                                        &CWaveTableOsc::boostGain};
                for (Field field : fields)
                    ASSERT_TRUE(sameBits(have[k]->*field, want[k]->*field))
                        << c.name << " run " << run << " " << k;
                // the own sine table is each oscillator's own copy
                const bool ownSine = want[k]->currentTable == want[k]->sineTable;
                // Each side must be on its own sine table in the same cases; other tables are
                // compared by address.
                ASSERT_EQ(have[k]->currentTable == have[k]->sineTable, ownSine) << c.name << " run " << run;
                if (!ownSine)
                {
                    ASSERT_EQ(have[k]->currentTable, want[k]->currentTable)
                        << c.name << " run " << run << " " << k;
                }
            }
        }
    }
}
