// Rings taken zeroed from the allocator or from a block of zero pages: they read +0 without
// a write, keep their values through the page pre-touch and copies, the pre-touch leaves
// every page in place, and a ring the audio has written is still cleared although a
// never-written one is skipped.
#include "dsp/ZeroedDoubles.h"
#include "dsp/FourTapChorus.h"
#include "dsp/HighPassDelay.h"
#include "tests/support/ResidentPages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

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

// Runs from a block lie apart and read +0; a run the block has no room left for is
// allocated instead. One touch of any run puts every run of the block in place (checked
// before anything reads them: a read maps pages too), values kept.
TEST(ZeroedDoubles, RunsFromABlockLieApartAndFallBackWhenItIsFull)
{
    const size_t counts[] = {3, 4410, 44100, 44100};
    zarn::CZeroedPages pages(zarn::CZeroedPages::bytesFor(3) + zarn::CZeroedPages::bytesFor(4410) +
                             zarn::CZeroedPages::bytesFor(44100));
    std::vector<zarn::CZeroedDoubles> runs;
    for (size_t count : counts)
        runs.emplace_back(pages, count);
    for (size_t i = 0; i < runs.size(); ++i)
    {
        ASSERT_EQ(runs[i].size(), counts[i]);
        runs[i][0] = 1.0 + static_cast<double>(i);
        runs[i][counts[i] - 1] = -1.0 - static_cast<double>(i);
    }
    runs[1].touchPages();
    runs[3].touchPages();
    for (size_t i = 0; i < runs.size(); ++i)
    {
        EXPECT_TRUE(zarn::test::pagesInPlace(runs[i])) << i;
        EXPECT_EQ(pages.holds(runs[i].data()), i < 3) << i;
        if (i < 3)
        {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(runs[i].data()) % 64, 0u) << i; // a cache line each
        }
        // No run wrote into another.
        EXPECT_EQ(runs[i][0], 1.0 + static_cast<double>(i)) << i;
        EXPECT_EQ(runs[i][counts[i] - 1], -1.0 - static_cast<double>(i)) << i;
        for (size_t k = 1; k + 1 < counts[i]; ++k)
        {
            ASSERT_EQ(runs[i][k], 0.0) << i << " " << k;
        }
    }
    // A copy is a run of its own; a moved run keeps the block's slots.
    const zarn::CZeroedDoubles copy = runs[2];
    EXPECT_FALSE(pages.holds(copy.data()));
    EXPECT_EQ(copy[44099], -3.0);
    const double* slots = runs[2].data();
    zarn::CZeroedDoubles moved = std::move(runs[2]);
    EXPECT_EQ(moved.data(), slots);
    EXPECT_EQ(moved[0], 3.0);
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
    chorus.clear();
    delay.clear();
    EXPECT_TRUE(allZero(chorus.ring));
    EXPECT_TRUE(allZero(delay.ring));
}
