// Rings taken zeroed from the allocator: they read +0 without a write, keep their values
// through the page pre-touch and copies, and a ring the audio has written is still cleared
// although a never-written one is skipped.
#include "dsp/ZeroedDoubles.h"
#include "dsp/FourTapChorus.h"
#include "dsp/HighPassDelay.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

bool allZero(const zarn::CZeroedDoubles& run)
{
    for (double v : run)
        if (v != 0.0)
            return false;
    return true;
}

} // namespace

TEST(ZeroedDoubles, ReadsZeroAndKeepsValuesThroughTouchAndCopy)
{
    for (size_t count : {size_t{2}, size_t{511}, size_t{4410}, size_t{44100}})
    {
        zarn::CZeroedDoubles run(count);
        ASSERT_EQ(run.size(), count);
        EXPECT_TRUE(allZero(run)) << count;
        run[0] = 1.5;
        run[count - 1] = -2.5;
        run.touchPages();
        EXPECT_EQ(run[0], 1.5) << count;
        EXPECT_EQ(run[count - 1], -2.5) << count;
        const zarn::CZeroedDoubles copy = run;
        EXPECT_EQ(copy[0], 1.5) << count;
        EXPECT_EQ(copy[count - 1], -2.5) << count;
        EXPECT_NE(copy.data(), run.data());
    }
}

TEST(ZeroedDoubles, RingsTheAudioWroteAreClearedStill)
{
    CFourTapChorus chorus;
    chorus.setSampleRate(44100.0);
    chorus.setRate(1.0);
    CHighPassDelay delay;
    delay.setSampleRate(44100.0);
    delay.setDelaySeconds(0.01);
    for (int i = 0; i < 64; ++i)
    {
        chorus.process(0.25);
        delay.process(0.25);
    }
    ASSERT_FALSE(allZero(chorus.ring));
    ASSERT_FALSE(allZero(delay.ring));
    chorus.clearRing();
    delay.clear();
    EXPECT_TRUE(allZero(chorus.ring));
    EXPECT_TRUE(allZero(delay.ring));
}
