/*
 * Checks the two-operator FM oscillator against values worked out by hand. The fixture builds one
 * with the shared sine table at 440 Hz and calls update(). The tests rely on update() to turn
 * setter values into operator frequencies. They cover carrier-only output at zero index, the
 * operator ratio under an octave shift, smoothing of the modulation index, stop and start, boost
 * gain, what reset keeps, and finite output for non-finite or huge inputs. The last test rebuilds
 * each frame from copies of both operators to show that the modulator sample read a frame early
 * equals what the modulator itself would render.
 */
#include "dsp/FMOsc.h"
#include "dsp/ZeroBits.h"
#include "tests/dsp/TestTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Every test starts from an oscillator with the bank's sine installed at 440 Hz and already
// updated, so both operator frequencies are set before start().
class FMOscTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fm.installSineTable(bank.sine);
        fm.setBaseFrequency(440.0);
        // update() is what moves the base frequency into the operators; without it
        // carrier.frequency keeps its old value, as BaseFrequencyNeedsUpdate shows.
        fm.update();
    }

    TestBank bank;
    CFMOsc fm;
};

TEST_F(FMOscTest, ZeroIndexPlaysTheCarrierSine)
{
    // A bare wavetable oscillator on the same table and frequency is the reference: with no index
    // set, the FM output must be exactly that sine times the FM volume, frame by frame.
    CWaveTableOsc reference;
    reference.installSineTable(bank.sine);
    reference.baseFrequency = 440.0;
    reference.update();
    reference.start();
    // At -6 dB the volume is not 1, so the scaling is really exercised.
    fm.setVolumeDb(-6.0);
    fm.start();
    for (int i = 0; i < 200; ++i)
        ASSERT_DOUBLE_EQ(fm.render(nullptr), reference.render(nullptr) * fm.volume);
}

TEST_F(FMOscTest, ModulatorKeepsTheRatio)
{
    struct Case
    {
        double numerator, denominator;
    };
    // The pi case gives a ratio that is not a simple fraction, and 1/16 puts the modulator far
    // below the carrier.
    const Case cases[] = {{1, 1}, {3, 2}, {3.141592653589793, 1}, {1, 16}};
    for (const Case& c : cases)
    {
        fm.setRatioNumerator(c.numerator);
        fm.setRatioDenominator(c.denominator);
        // Octave 1 doubles both operators; e.g. ratio 3/2 gives carrier 880 Hz and modulator 3 *
        // 440 / 2 * 2 = 1320 Hz.
        fm.octave = 1;
        fm.update();
        EXPECT_DOUBLE_EQ(fm.carrier.frequency, 880.0);
        EXPECT_DOUBLE_EQ(fm.modulator.frequency, c.numerator * 440.0 / c.denominator * 2.0);
    }
}

TEST_F(FMOscTest, IndexSmoothing)
{
    // An index amount of 1 sets a target of 3 (the reset test shows 0.5 giving 1.5). Each frame
    // moves the smoothed index 1% of the way from its old value, so one frame from 0 gives (0 - 3)
    // * 0.99 + 3 = 0.03.
    fm.setIndexAmount(1.0);
    fm.start();
    fm.render(nullptr);
    EXPECT_NEAR(fm.smoothedIndex, 0.03, 1e-12);
    int samples = 1;
    // Reaching 90% of the target needs 0.99^n <= 0.1, so n = ceil(ln 0.1 / ln 0.99) = 230 frames,
    // counting the first.
    while (fm.smoothedIndex < 0.9 * 3.0)
    {
        fm.render(nullptr);
        ++samples;
    }
    EXPECT_EQ(samples, 230);
}

TEST_F(FMOscTest, StopSilencesAndStartRestartsAtZero)
{
    fm.setIndexAmount(0.5);
    fm.start();
    for (int i = 0; i < 50; ++i)
        fm.render(nullptr);
    // After stop() every frame is exactly 0.0, and start() rewinds both operators to position 0
    // instead of resuming where they were.
    fm.stop();
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(fm.render(nullptr), 0.0);
    fm.start();
    EXPECT_EQ(fm.carrier.readPosition, 0.0);
    EXPECT_EQ(fm.modulator.readPosition, 0.0);
}

TEST_F(FMOscTest, BoostOnlyWhileEnabled)
{
    fm.start();
    CFMOsc twin;
    twin.installSineTable(bank.sine);
    twin.setBaseFrequency(440.0);
    twin.update();
    twin.start();
    // Both have the same boost amount but only twin has it switched on; at amount 1 the enabled
    // output is 10^1.2 times the plain one, a gain of 24 dB.
    fm.boostAmount = 1.0;
    twin.boostAmount = 1.0;
    twin.boostOn = true;
    fm.render(nullptr);
    twin.render(nullptr);
    double a = fm.render(nullptr);
    double b = twin.render(nullptr);
    EXPECT_NEAR(b, a * std::pow(10.0, 1.2), 1e-9);
}

TEST_F(FMOscTest, BaseFrequencyNeedsUpdate)
{
    fm.setBaseFrequency(880.0);
    EXPECT_EQ(fm.carrier.frequency, 440.0);
    fm.update();
    EXPECT_EQ(fm.carrier.frequency, 880.0);
}

TEST_F(FMOscTest, ResetClearsBoostAndPitchModButKeepsIndex)
{
    fm.boostOn = true;
    fm.pitchMod = 0.3;
    // The smoothed index is set by hand to a value unrelated to the target, so the test shows that
    // reset leaves it where it is.
    fm.smoothedIndex = 1.2;
    fm.setIndexAmount(0.5);
    fm.reset();
    EXPECT_FALSE(fm.boostOn);
    EXPECT_EQ(fm.pitchMod, 0.0);
    EXPECT_EQ(fm.smoothedIndex, 1.2);
    // The 0.5 amount times three gives the 1.5 target, and reset keeps it.
    EXPECT_EQ(fm.indexTarget, 1.5);
}

TEST_F(FMOscTest, ExtremeIndexAndRatioStayFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each bad value goes into both the index modulation and the pitch modulation, on top of a
    // ratio denominator of 0. All 64 frames must still be finite.
    for (double bad : {inf, -inf, nan, 1e200})
    {
        CFMOsc o;
        o.installSineTable(bank.sine);
        o.setRatioDenominator(0.0);
        o.indexModulation = bad;
        o.pitchMod = bad;
        o.update();
        o.start();
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE(std::isfinite(o.render(nullptr))) << bad;
    }
}

} // namespace

// The modulator sample read a frame early is the one its own render would give, also when
// an input of that read changes between frames (its position, offset, table or gain).
TEST_F(FMOscTest, EarlyModulatorReadMatchesTheOperatorsOwnRenders)
{
    // The triangle runs from -1 at slot 0 up to 1 at slot 256 and falls again after that; it is
    // the second table that the table-contents case installs.
    double triangle[CWaveTableOsc::kTableSize];
    for (int i = 0; i < CWaveTableOsc::kTableSize; ++i)
        triangle[i] = 1.0 - std::fabs(i / 128.0 - 2.0);
    // Each case changes one input of the early modulator read at frame 20. Frame 40 then sets the
    // modulator level and carrier gain back to 1, so a change made in the middle of the run is
    // checked as well.
    struct Case
    {
        const char* name;
        void (*change)(CFMOsc&, const double* other);
    };
    const Case cases[] = {
        {"nothing",
         [](CFMOsc&, const double*) {
         }},
        {"position moved",
         [](CFMOsc& o, const double*) {
             o.modulator.readPosition = 100.25;
         }},
        {"reset",
         [](CFMOsc& o, const double*) {
             o.reset();
         }},
        {"offset",
         [](CFMOsc& o, const double*) {
             o.modulator.phaseOffset = 3.5;
         }},
        {"table contents",
         [](CFMOsc& o, const double* other) {
             o.installSineTable(other);
         }},
        {"modulator level",
         [](CFMOsc& o, const double*) {
             o.modulator.level = 0.5;
         }},
        {"carrier gain",
         [](CFMOsc& o, const double*) {
             o.carrier.amplitudeMod = 0.25;
         }},
        {"pitch",
         [](CFMOsc& o, const double*) {
             o.pitchMod = 0.1;
             o.update();
         }},
    };
    for (const Case& c : cases)
    {
        // Each case gets a fresh oscillator at 330 Hz with ratio 3 and amount 0.7. The index
        // starts at 0 against a target of 2.1, so the smoothing is still moving over all 64
        // frames.
        CFMOsc o;
        o.installSineTable(bank.sine);
        o.setBaseFrequency(330.0);
        o.setRatioNumerator(3.0);
        o.setIndexAmount(0.7);
        o.update();
        o.start();
        for (int i = 0; i < 64; ++i)
        {
            if (i == 20)
                c.change(o, triangle);
            if (i == 40)
            {
                o.modulator.level = 1.0;
                o.carrier.amplitudeMod = 1.0;
            }
            // The expectation is built from copies, so the real operators stay untouched until
            // renderSample(). The copied modulator's own sample sets the carrier's phase offset,
            // scaled by twice the index modulation plus the index after this frame's smoothing
            // step.
            CWaveTableOsc modulator = o.modulator;
            CWaveTableOsc carrier = o.carrier;
            // This is the oscillator's one-pole step: move 1% of the way from the smoothed index
            // toward the target.
            const double index = (o.smoothedIndex - o.indexTarget) * 0.99 + o.indexTarget;
            carrier.setPhaseOffset(modulator.renderSample(nullptr), 2.0 * o.indexModulation + index);
            const double expected = carrier.renderSample(nullptr) * o.volume;
            const double got = o.renderSample();
            // The output and both read positions must match to the bit, so a stale early read
            // shows up on the exact frame where it happens.
            ASSERT_TRUE(sameBits(got, expected)) << c.name << " frame " << i;
            ASSERT_TRUE(sameBits(o.modulator.readPosition, modulator.readPosition))
                << c.name << " frame " << i;
            ASSERT_TRUE(sameBits(o.carrier.readPosition, carrier.readPosition)) << c.name << " frame " << i;
        }
    }
}
