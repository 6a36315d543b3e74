/*
 * Checks the feedback delay line whose echoes pass through a high-pass. The ring holds one second
 * at the sample rate, and the read index trails the write index by a smoothed delay length.
 * Feedback and dry/wet are clamped, and the time and high-pass settings have modulation inputs.
 * setSampleRate() zeroes the ring when its size changes and never grows it past kMostSamples. A
 * line built on zeroed pages keeps those pages at rates up to kRoomyRate. The tests cover delay
 * lengths in samples, glide, the impulse response, clamping, a bounded held tone at full feedback,
 * clearing, and a read index that stays inside the ring whatever the modulation.
 */
#include "dsp/HighPassDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Builds a line at 44100 Hz with the delay already at its target and the mix settled, so tests
// start without any glide.
std::unique_ptr<CHighPassDelay> makeDelay(double seconds, double feedback, double dryWet, double cutoff = 20)
{
    auto delay = std::make_unique<CHighPassDelay>();
    delay->setSampleRate(44100);
    delay->setFeedback(feedback);
    delay->setDryWet(dryWet);
    delay->setDelaySeconds(seconds);
    delay->setHighPassCutoff(cutoff);
    delay->delaySmoothed = delay->delayTarget;
    delay->settleMix();
    return delay;
}

TEST(HighPassDelay, DryMixPassesInputExactly)
{
    auto delay = makeDelay(0.01, 0.5, 0.0);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(delay->process(std::sin(i * 0.1)), std::sin(i * 0.1));
}

TEST(HighPassDelay, DelayLengthFromSeconds)
{
    struct Case
    {
        double seconds, target;
        int used; // samples between write and read
    };
    // The target is seconds times 44100, capped at 44100 and floored at 0. The read trails the
    // write by at most ringSize() - 1, so 2 s and 1 s both read 44099 frames back.
    const Case cases[] = {{0.5, 22050, 22050}, {2.0, 44100, 44099}, {1.0, 44100, 44099}, {-1.0, 0, 0}};
    for (const Case& c : cases)
    {
        auto delay = makeDelay(c.seconds, 0, 1);
        EXPECT_DOUBLE_EQ(delay->delayTarget, c.target);
        delay->writeIndex = 30000;
        delay->process(0);
        // Adding ringSize() before the modulo keeps the distance right when the read index sits
        // above the write index.
        EXPECT_EQ((30000 - delay->readIndex + delay->ringSize()) % delay->ringSize(), c.used);
    }
}

TEST(HighPassDelay, GlideShrinksDistance)
{
    auto delay = makeDelay(0.5, 0, 1);
    delay->setDelaySeconds(0.25);
    delay->process(0);
    // Going from 22050 toward 11025, one frame keeps 99.99% of the gap: 11025 + (22050 - 11025) *
    // 0.9999.
    EXPECT_NEAR(delay->delaySmoothed, 11025 + 11025 * 0.9999, 1e-9);
}

TEST(HighPassDelay, ImpulseIsHeardOnceHighPassed)
{
    auto delay = makeDelay(0.001, 0, 1, 20); // 44.1 samples
    CVAOnePoleFilter reference;
    reference.filterType = 1;
    reference.cutoffControl = 20;
    reference.update();
    // A whole 44 samples puts the echo on a single frame, and it must equal a 20 Hz high-pass of
    // an impulse at frame 44.
    delay->delaySmoothed = delay->delayTarget = 44;
    for (int i = 0; i < 200; ++i)
    {
        double tap = (i == 44) ? 1.0 : 0.0;
        ASSERT_NEAR(delay->process(i == 0 ? 1.0 : 0.0), reference.process(tap), 1e-15) << i;
    }
}

TEST(HighPassDelay, FeedbackAndDryWetClamp)
{
    struct Case
    {
        double feedback, mod, loop;
    };
    // Loop gain is feedback plus modulation clamped to [0, 1]: 0.8 + 0.5 gives 1 and 0.2 - 0.5
    // gives 0.
    const Case cases[] = {{0.5, 0, 0.5}, {1.0, 0, 1.0}, {0.8, 0.5, 1.0}, {0.2, -0.5, 0.0}};
    for (const Case& c : cases)
    {
        auto delay = makeDelay(0, c.feedback, 0);
        delay->delaySmoothed = delay->delayTarget = 10;
        delay->feedbackModulation = c.mod;
        delay->process(1.0);
        for (int i = 1; i < 10; ++i)
            delay->process(0.0);
        delay->process(0.0);
        // After eleven frames, slot 10 holds the impulse as it came round the loop once.
        EXPECT_DOUBLE_EQ(delay->ring[10], c.loop);
    }
    auto wet = makeDelay(0.01, 0, 0.5);
    // A dry/wet of 0.5 plus 2.0 clamps to fully wet.
    wet->dryWetModulation = 2.0;
    EXPECT_EQ(wet->process(1.0), 0.0); // fully wet: the line is still empty
}

// At feedback 1 the loop is lossless: a tone whose period divides the delay adds up on
// every pass. Loud echoes lose level, so a held tone settles instead of growing.
TEST(HighPassDelay, HeldToneAtFullFeedbackStopsGrowing)
{
    // Both feedback 1 and a value just below it run for 20 s. Comparing second 19 with second 9
    // shows whether the echoes are still building.
    for (double feedback : {1.0, 0.999})
    {
        SCOPED_TRACE(feedback);
        auto delay = makeDelay(0.1, feedback, 1.0); // 4410 samples, 49 periods of 490 Hz
        double peaks[20] = {};
        for (int second = 0; second < 20; ++second)
            for (int i = 0; i < 44100; ++i)
            {
                const double x = std::sin(2.0 * M_PI * 490.0 * (second * 44100 + i) / 44100.0);
                peaks[second] = std::max(peaks[second], std::fabs(delay->process(x)));
            }
        EXPECT_LE(peaks[19], peaks[9] * 1.0001); // the last second against the tenth
        EXPECT_LT(peaks[19], 1.1 * (CHighPassDelay::kSoftCeiling + 1.0));
    }
}

TEST(HighPassDelay, TimeModulation)
{
    struct Case
    {
        bool on;
        double mod;
        double seconds;
        int used;
    };
    // With time modulation on, 1.2 doubles 0.1 s to 8820 frames. Switched off, the modulation is
    // ignored. At 0.75 s, doubling runs past the ring and is capped at 44099. Modulation 0 leaves
    // 4410.
    const Case cases[] = {
        {true, 1.2, 0.1, 8820}, {false, 1.2, 0.1, 4410}, {true, 1.2, 0.75, 44099}, {true, 0, 0.1, 4410}};
    for (const Case& c : cases)
    {
        auto delay = makeDelay(c.seconds, 0, 1);
        delay->timeModulated = c.on;
        delay->timeModulation = c.mod;
        delay->writeIndex = 40000;
        delay->process(0);
        EXPECT_EQ((40000 - delay->readIndex + delay->ringSize()) % delay->ringSize(), c.used);
    }
}

TEST(HighPassDelay, HighPassModulationDoublesCutoff)
{
    auto delay = makeDelay(0.1, 0, 1, 500);
    delay->highPassModulated = true;
    // 0.125 of high-pass modulation is one octave, so 500 Hz becomes 1000. With the switch off,
    // the next frame leaves the cutoff where it was; only setHighPassCutoff() sets a new one.
    delay->highPassModulation = 0.125;
    delay->process(0);
    EXPECT_DOUBLE_EQ(delay->highPass.cutoff, 1000);
    delay->highPassModulated = false;
    delay->highPassModulation = 0.5;
    delay->process(0);
    EXPECT_DOUBLE_EQ(delay->highPass.cutoff, 1000);
    delay->setHighPassCutoff(300);
    EXPECT_DOUBLE_EQ(delay->highPass.cutoff, 300);
}

// A cleared delay holds nothing of what it heard, its high-pass included: with no input it
// gives exactly +0 at once, whatever its cutoff, and counts as silent.
TEST(HighPassDelay, ClearSilencesTheLine)
{
    for (const double cutoff : {20.0, 200.0, 2000.0})
    {
        // Feedback 0.9 and 3000 frames of sine fill both the line and the high-pass state before
        // clear().
        auto delay = makeDelay(0.01, 0.9, 0.5, cutoff);
        for (int i = 0; i < 3000; ++i)
            delay->process(std::sin(i * 0.02));
        delay->clear();
        EXPECT_EQ(delay->ring[123], 0.0) << cutoff;
        EXPECT_TRUE(delay->silent()) << cutoff;
        int loud = 0;
        // 4000 frames of zero input must all be exactly 0 at each cutoff, so no filter state
        // survives clear().
        for (int i = 0; i < 4000; ++i)
            loud += delay->process(0.0) != 0.0;
        EXPECT_EQ(loud, 0) << cutoff << " Hz: frames not silent";
    }
}

TEST(HighPassDelay, ExtremeModulationStaysInsideTheRing)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double bad : {inf, -inf, nan, -1e300, 1e300})
    {
        auto delay = makeDelay(0.2, 0.5, 0.5, 500);
        // Every setter and modulation input gets the same non-finite or huge value at once.
        delay->setDelaySeconds(bad);
        delay->timeModulated = true;
        delay->timeModulation = bad;
        delay->highPassModulated = true;
        delay->highPassModulation = bad;
        delay->feedbackModulation = bad;
        delay->dryWetModulation = bad;
        for (int i = 0; i < 2000; ++i)
        {
            ASSERT_TRUE(std::isfinite(delay->process(std::sin(i * 0.1)))) << bad;
            ASSERT_GE(delay->readIndex, 0);
            ASSERT_LT(delay->readIndex, delay->ringSize());
        }
    }
}

TEST(HighPassDelay, StableHighPassAtLowRates)
{
    auto delay = std::make_unique<CHighPassDelay>();
    delay->setSampleRate(22050);
    // 18000 Hz is above Nyquist at 22050 Hz, yet the high-pass must still get an alpha strictly
    // between 0 and 1.
    delay->setHighPassCutoff(18000);
    EXPECT_GT(delay->highPass.alpha, 0.0);
    EXPECT_LT(delay->highPass.alpha, 1.0);
}

} // namespace

namespace {

// Where an impulse comes back, in seconds: the first sample of the echo, refined between
// the two slots the interpolated read spreads it over.
double echoSeconds(CHighPassDelay& delay, double rate, double seconds)
{
    // The run lasts 50 ms past the expected echo. Only positive outputs after the impulse frame
    // count, and their weighted mean frame gives a time finer than one sample. For example, 0.3 at
    // frame 100 and 0.7 at frame 101 give 100.7 frames. With no positive output the result is 0.
    const int frames = static_cast<int>(rate * (seconds + 0.05));
    double weighted = 0.0, total = 0.0;
    for (int i = 0; i < frames; ++i)
    {
        const double y = delay.process(i == 0 ? 1.0 : 0.0);
        if (i > 0 && y > 0.0)
        {
            weighted += i * y;
            total += y;
        }
    }
    return total > 0.0 ? weighted / total / rate : 0.0;
}

} // namespace

TEST(HighPassDelay, LineHoldsTheLongestTimeAtEveryRate)
{
    struct Case
    {
        double rate, seconds;
        int ring;
    };
    // The ring holds one second, rounded up for a fractional rate (22050.5 gives 22051). Each
    // delay must come back within one sample of its time.
    const Case cases[] = {{44100, 0.75, 44100}, {48000, 0.5, 48000},   {96000, 0.5, 96000},
                          {96000, 0.75, 96000}, {192000, 1.0, 192000}, {22050.5, 0.6, 22051}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        auto delay = std::make_unique<CHighPassDelay>();
        delay->setSampleRate(c.rate);
        EXPECT_EQ(delay->ringSize(), c.ring);
        EXPECT_EQ(static_cast<int>(delay->ring.size()), c.ring);
        delay->setFeedback(0.0);
        delay->setDryWet(1.0);
        delay->setDelaySeconds(c.seconds);
        delay->setHighPassCutoff(20);
        delay->delaySmoothed = delay->delayTarget;
        EXPECT_NEAR(echoSeconds(*delay, c.rate, c.seconds), c.seconds, 1.0 / c.rate);
    }
}

// A line whose ring lies in a block keeps its slots for a rate they have room for: after
// the rate changes it plays exactly as a line whose ring is allocated anew, from +0.
TEST(HighPassDelay, ALineInABlockPlaysAsAnAllocatedOneAfterARateChange)
{
    for (double rate : {48000.0, 96000.0, 22050.0})
    {
        SCOPED_TRACE(rate);
        // The pages are sized for the ring at kRoomyRate. The placed line keeps the same slots
        // when the new rate is at most kRoomyRate and moves to other slots otherwise.
        zarn::CZeroedPages pages(
            zarn::CZeroedPages::bytesFor(CHighPassDelay::ringLengthAt(CHighPassDelay::kRoomyRate)));
        CHighPassDelay placed(pages);
        CHighPassDelay allocated;
        const double* slots = placed.ring.data();
        for (CHighPassDelay* line : {&placed, &allocated})
        {
            line->setSampleRate(44100);
            line->setFeedback(0.9);
            line->setDryWet(1.0);
            line->setDelaySeconds(0.01);
            line->setHighPassCutoff(20);
            for (int i = 0; i < 50000; ++i) // every slot of the old line written
                line->process(0.5);
            line->setSampleRate(rate);
            line->setFeedback(0.7);
            line->setDryWet(0.5);
            line->setDelaySeconds(0.95); // reads reach back over what the old line wrote
            line->setHighPassCutoff(100);
            line->delaySmoothed = line->delayTarget;
        }
        EXPECT_EQ(placed.ringSize(), allocated.ringSize());
        EXPECT_EQ(placed.ring.data() == slots, rate <= CHighPassDelay::kRoomyRate);
        // The first 4000 frames after the change must match to the bit, so nothing written at
        // 44100 Hz may reach the placed line's reused slots.
        for (int i = 0; i < 4000; ++i)
        {
            const double x = i < 100 ? std::sin(i * 0.3) : 0.0;
            ASSERT_EQ(placed.process(x), allocated.process(x)) << i;
        }
    }
}

TEST(HighPassDelay, ResizedLineStartsEmptyAndRatesBeyondTheLimitKeepItBounded)
{
    auto delay = makeDelay(0.5, 0.9, 1.0);
    for (int i = 0; i < 1000; ++i)
        delay->process(1.0);
    // A new rate changes the ring size, so the ring is zeroed and the write index is put back
    // inside it.
    delay->setSampleRate(96000);
    for (double sample : delay->ring)
        ASSERT_EQ(sample, 0.0);
    EXPECT_LT(delay->writeIndex, delay->ringSize());

    // The same rate again keeps what the line holds.
    delay->ring[5] = 0.25;
    delay->setSampleRate(96000);
    EXPECT_EQ(delay->ring[5], 0.25);

    // An absurd rate: the line stops growing and the target stays inside it.
    delay->setSampleRate(1e12);
    // kMostSamples caps the ring, and a one-second target stays within it.
    EXPECT_EQ(delay->ringSize(), CHighPassDelay::kMostSamples);
    delay->setDelaySeconds(1.0);
    EXPECT_LE(delay->delayTarget, CHighPassDelay::kMostSamples);
    // Zero, negative and NaN rates all fall back to a 2-slot ring. A huge smoothed delay must
    // still give a read index inside it.
    for (double rate : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
    {
        delay->setSampleRate(rate);
        EXPECT_EQ(delay->ringSize(), 2) << rate;
        delay->delaySmoothed = 1e6;
        delay->process(1.0);
        EXPECT_LT(delay->readIndex, delay->ringSize());
    }
}
