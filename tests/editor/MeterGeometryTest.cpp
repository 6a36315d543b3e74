/*
 * Exercises the pure geometry behind the meter views. rectsForBitmaps and rectsForView size the on
 * and off rectangles, and imageStripOffset picks the vertical offset of the shown frame in an
 * analog image strip. ledLayout and ledCut split an LED meter into lit and unlit parts, with the
 * bitmap offsets that keep them aligned. fallOffLevel decays a level once per draw. All of them
 * take plain numbers and Rects, so each case checks exact results without drawing anything.
 */
#include "editor/MeterGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zarn::meter;

TEST(MeterRects, FromBitmapsAlongTheAxis)
{
    Rect on, off;
    // Style 2 lays the meter along y. Each rectangle keeps the view's left, top and right and ends
    // one past the bitmap height: 20 + 80 + 1 gives 101 for on, and 20 + 60 + 1 gives 81 for off.
    rectsForBitmaps({10, 20, 30, 120}, 2, 20, 80, 20, 60, on, off);
    EXPECT_EQ(on, (Rect{10, 20, 30, 101}));
    EXPECT_EQ(off, (Rect{10, 20, 30, 81}));
    // Styles 1 and 3 run along x and use the bitmap widths, so 0 + 100 + 1 = 101; style 0 runs
    // along y like style 2.
    rectsForBitmaps({0, 0, 100, 10}, 1, 100, 10, 90, 10, on, off);
    EXPECT_EQ(on, (Rect{0, 0, 101, 10}));
    EXPECT_EQ(off, (Rect{0, 0, 91, 10}));
    rectsForBitmaps({0, 0, 100, 10}, 3, 100, 10, 90, 10, on, off);
    EXPECT_EQ(on.right, 101);
    rectsForBitmaps({0, 0, 100, 10}, 0, 100, 10, 90, 10, on, off);
    EXPECT_EQ(on, (Rect{0, 0, 100, 11}));
    rectsForBitmaps({5, 5, 20, 60}, 2, 0, 0, 0, 0, on, off); // no image: 1.0 long
    EXPECT_EQ(on.bottom - on.top, 1.0);
}

TEST(MeterRects, ResizeSpansTheViewPlusOneWithoutGrowing)
{
    Rect on, off;
    // Both rectangles span the view and reach one past its end along the axis, so 200 + 1 = 201.
    // The second call gives the same answer, so the result comes from the view alone and not from
    // the previous rectangles. Style 1 extends the right instead, giving 40 + 1.
    rectsForView({0, 0, 40, 200}, 2, on, off);
    EXPECT_EQ(on, (Rect{0, 0, 40, 201}));
    EXPECT_EQ(off, (Rect{0, 0, 40, 201}));
    rectsForView({0, 0, 40, 200}, 2, on, off);
    EXPECT_EQ(on, (Rect{0, 0, 40, 201}));
    rectsForView({0, 0, 40, 200}, 1, on, off);
    EXPECT_EQ(on, (Rect{0, 0, 41, 200}));
}

TEST(MeterImageStrip, FramesWithTheConstructionDefaults)
{
    const ImageStrip strip;
    struct Case
    {
        float value;
        bool inverted;
        int frame;
    };
    // Without inversion, the default strip truncates value × 79: 0.25 gives 19.75, so frame 19,
    // and 1.5 gives 118, with no upper clamp. Inverted, the cases fit 51 × (1 − value), so 0.5
    // gives 25 and 2.0 gives −51. A negative value shows frame 0 in both directions.
    const Case cases[] = {
        {0.0f, false, 0},   {0.25f, false, 19}, {0.5f, false, 39}, {1.0f, false, 79},
        {1.5f, false, 118}, {-0.2f, false, 0},  {1.0f, true, 0},   {0.5f, true, 25},
        {0.0f, true, 51},   {2.0f, true, -51},  {-0.2f, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(imageStripOffset(c.value, strip, c.inverted), c.frame * 65.0) << c.value << c.inverted;
}

// A value that stands for a frame, rounded to single precision on its way, shows that frame.
TEST(MeterImageStrip, EachFramesOwnValueShowsThatFrame)
{
    const ImageStrip strip;
    for (int frame = 0; frame < 80; ++frame)
    {
        // frame / 79.0 is computed in double and narrowed to float, which can leave it slightly
        // off the exact ratio; the offset must still land on that frame and not on the one below.
        const float value = static_cast<float>(frame / 79.0);
        EXPECT_EQ(imageStripOffset(value, strip, false), frame * 65.0) << frame;
    }
}

TEST(MeterImageStrip, DegenerateStripsShowTheTopFrame)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        ImageStrip strip;
        float value;
        bool inverted;
    };
    // Zero, negative or sub-pixel frame heights, counts of 1 or 0, a NaN or huge value, a huge
    // height or count, and a NaN zero frame each give offset 0, the top frame.
    const Case cases[] = {
        {{52, 0, 80}, 0.5f, false},   {{52, -3, 80}, 0.5f, true},     {{52, 65, 1}, 0.7f, false},
        {{52, 0.5, 80}, 0.5f, false}, {{52, 65, 0}, 0.5f, true},      {{52, 65, 80}, nan, false},
        {{52, 65, 80}, 1e30f, false}, {{52, 1e300, 80}, 0.5f, false}, {{52, 65, 1e300}, 0.5f, false},
        {{nan, 65, 80}, 0.5f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(imageStripOffset(c.value, c.strip, c.inverted), 0.0)
            << c.strip.frameHeight << " " << c.strip.frameCount << " " << c.value;
}

TEST(MeterLed, CutsOfTheWorkedCases)
{
    const Rect area{0, 0, 20, 101};
    // Vertical and not inverted, 0.25 of eight LEDs over 100 pixels lights the bottom part from 75
    // to 101 and leaves 0 to 75 off. The on bitmap is offset to 75, so the lit part shows its
    // matching rows.
    LedLayout l = ledLayout(area, area, 2, false, 0.25f, 0.0f, 1.0f, 8, 20, 100);
    EXPECT_EQ(l.on, (Rect{0, 75, 20, 101}));
    EXPECT_EQ(l.off, (Rect{0, 0, 20, 75}));
    EXPECT_EQ(l.onOffset, (Offset{0, 75}));
    EXPECT_EQ(l.offOffset, (Offset{0, 0}));
    // Inverted, the lit part is at the top, 0 to 25, and the off bitmap is offset to 25.
    l = ledLayout(area, area, 2, true, 0.25f, 0.0f, 1.0f, 8, 20, 100);
    EXPECT_EQ(l.on, (Rect{0, 0, 20, 25}));
    EXPECT_EQ(l.off, (Rect{0, 25, 20, 101}));
    EXPECT_EQ(l.offOffset, (Offset{0, 25}));

    const Rect wide{0, 0, 201, 10};
    // Horizontal with four LEDs over 200 pixels, 0.3 × 200 would be 60, but the cut lands on the
    // LED boundary at 50. Inverted, the lit part starts at 150.
    l = ledLayout(wide, wide, 1, false, 0.3f, 0.0f, 1.0f, 4, 200, 10);
    EXPECT_EQ(l.on.right, 50);
    EXPECT_EQ(l.off.left, 50);
    EXPECT_EQ(l.offOffset, (Offset{50, 0}));
    l = ledLayout(wide, wide, 1, true, 0.3f, 0.0f, 1.0f, 4, 200, 10);
    EXPECT_EQ(l.on.left, 150);
    EXPECT_EQ(l.off.right, 150);
    EXPECT_EQ(l.onOffset, (Offset{150, 0}));

    // Below one pixel the cut is 0: the off bitmap fills the whole off area from (0, 0).
    l = ledLayout(wide, wide, 1, false, 0.012f, 0.0f, 1.0f, 100, 50, 10);
    EXPECT_EQ(l.on.right, 0);
    EXPECT_EQ(l.off, wide);
    EXPECT_EQ(l.offOffset, (Offset{0, 0}));

    // 0.7 in single precision, widened: a hair below 70.
    const double s = ledCut(1.0f - 0.34f, 10, 100);
    // The expectation is built the same way, as 0.7 in float widened and multiplied by 100, so
    // exact equality holds and the cut is not rounded up to 70.
    EXPECT_EQ(s, static_cast<double>(0.7f) * 100);
    EXPECT_LT(s, 70.0);
}

TEST(MeterLed, ARangeOtherThanZeroToOneShiftsTheCut)
{
    // The same value and LEDs as above, but with a minimum of 0.5 instead of 0.
    const Rect wide{0, 0, 201, 10};
    const LedLayout l = ledLayout(wide, wide, 1, false, 0.25f, 0.5f, 1.0f, 4, 200, 10);
    EXPECT_EQ(l.on.right, 150); // getMin() + d
}

TEST(MeterLed, NoLedsOrANaNCutDrawUnlit)
{
    // No LEDs, a negative count, or a NaN value or length give a cut of 0, which draws the meter
    // wholly unlit. A huge value still gives a finite cut, and the largest LED count gives a
    // positive one.
    EXPECT_EQ(ledCut(0.5f, 0, 100), 0.0);
    EXPECT_EQ(ledCut(0.5f, -4, 100), 0.0);
    EXPECT_EQ(ledCut(std::numeric_limits<float>::quiet_NaN(), 8, 100), 0.0);
    EXPECT_EQ(ledCut(0.5f, 8, std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_TRUE(std::isfinite(ledCut(1e30f, 8, 100)));
    EXPECT_GT(ledCut(1.0f, 2147483647, 100), 0.0);
}

TEST(MeterLed, FallOffStepsOncePerDraw)
{
    EXPECT_EQ(fallOffLevel(0.0f, 1.0f, 0.1f), 0.9f); // a new meter: old value 1, value 0
    float old = 1.0f;
    // Nine more draws each drop the level by 0.1. Float subtraction drifts, so each step may sit
    // up to 1e-6 below the tenth but never above it.
    for (int draw = 1; draw <= 9; ++draw)
    {
        old = fallOffLevel(0.0f, old, 0.1f);
        const float tenth = static_cast<float>(10 - draw) / 10.0f;
        EXPECT_LE(old, tenth) << draw;
        EXPECT_GT(old, tenth - 1e-6f) << draw;
    }
    // The tenth step lands exactly on 0, the value, with no small negative or positive remainder.
    old = fallOffLevel(0.0f, old, 0.1f);
    EXPECT_EQ(old, 0.0f);
    // A value above the old level is taken at once, so 0.7 over 0.2 gives 0.7.
    EXPECT_EQ(fallOffLevel(0.7f, 0.2f, 0.1f), 0.7f);
}
