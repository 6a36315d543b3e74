/*
 * Tests the XY pad geometry helpers: packing two unit coordinates into one float and back, the
 * diamond hit test, turning a value set from outside the editor into a stored point, and the
 * mapping between pointer positions, the unit square and the puck rectangle. The packed float
 * holds x truncated to a thousandth, plus y's thousandth step times 1e-7, so y rides in the low
 * digits below x. The steps helper builds that value directly. Expected results are pinned to
 * exact values because the float spacing near the packed value decides how much of y survives.
 */
#include "editor/XYPadGeometry.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace zarn::xypad;

namespace {

// Raw bit pattern of a float, so packed values compare exactly, with -0 and +0 told apart.
uint32_t bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

float fromBits(uint32_t b)
{
    return std::bit_cast<float>(b);
}

// Packed value for x step kx and y step ky built by hand; for example, steps(250, 3) is 0.25 +
// 0.0000003.
float steps(int kx, int ky)
{
    return static_cast<float>(kx) * 0.001f + static_cast<float>(ky) * 0.0000001f;
}

// Hit test against the four-point diamond that the joystick mode uses to accept or drop a point.
bool inside(float x, float y)
{
    return isInsidePolygon(4, kDiamondX, kDiamondY, x, y) != 0;
}

} // namespace

TEST(XYPadPacking, WorkedBitPatterns)
{
    EXPECT_EQ(bits(packXY(0.0f, 0.0f)), 0u);
    EXPECT_EQ(packXY(1.0f, 0.0f), 1.0f);
    EXPECT_EQ(bits(packXY(0.0f, 1.0f)), 0x38D1B718u);
    EXPECT_EQ(bits(packXY(1.0f, 1.0f)), 0x3F800347u);
    EXPECT_EQ(bits(packXY(0.25f, 0.75f)), 0x3E8009D5u);
    // At x = 1 floats are coarser than a y step: steps 3 and 4 share one value.
    EXPECT_EQ(bits(packXY(1.0f, 0.0035f)), 0x3F800003u);
    EXPECT_EQ(bits(packXY(1.0f, 0.0045f)), 0x3F800003u);
    // Truncation, not rounding: 0.251 is a hair below its thousandth.
    EXPECT_EQ(packXY(0.251f, 0.0f), steps(250, 0));
    // Both coordinates are below one step, so both truncate to step 0 and the packed value is
    // exactly zero.
    EXPECT_EQ(packXY(0.0009f, 0.0009f), 0.0f);
}

TEST(XYPadPacking, UnpackingWorkedValues)
{
    struct Case
    {
        uint32_t packed;
        float x;
        double y;
    };
    // Patterns from the packing test unpacked again: x comes back exact, while y carries the
    // packing error, e.g. y = 1 with x = 1 returns as 1.000166.
    const Case cases[] = {
        {0x3F800347u, 1.0f, 1.0001659393310547},
        {0x3E8009D5u, 0.25f, 0.750124454498291},
        {0x3F800003u, 1.0f, 0.0035762786865234375},
    };
    for (const Case& c : cases)
    {
        const Point p = unpackXY(fromBits(c.packed));
        EXPECT_EQ(p.x, c.x) << std::hex << c.packed;
        EXPECT_EQ(static_cast<double>(p.y), c.y) << std::hex << c.packed;
    }
    // A y step of 0 unpacks to exactly zero even beside a nonzero x.
    EXPECT_EQ(unpackXY(packXY(0.5f, 0.0f)).y, 0.0f);
}

TEST(XYPadPacking, EveryStepRoundTripsWithinTheStatedError)
{
    for (int kx = 0; kx <= 1000; kx += 7)
    {
        for (int ky = 0; ky <= 1000; ky += 13)
        {
            // The 1e-5 nudge lifts each input above its step, so truncation lands on kx and ky
            // even where kx / 1000.0f rounds just below the step.
            const float packed = packXY(kx / 1000.0f + 1e-5f, ky / 1000.0f + 1e-5f);
            const Point p = unpackXY(packed);
            ASSERT_EQ(p.x, static_cast<float>(kx) * 0.001f);
            // The bounds follow float spacing: packed values between 0.5 and 1 are 2^-24 apart,
            // and one y step is 1e-7 of the packed value, so that spacing is about 0.0006 in y,
            // half of which is 0.0003; below 0.5 the spacing halves, and at exactly 1 it doubles.
            const double bound = kx < 500 ? 0.00015 : (kx < 1000 ? 0.0003 : 0.0006);
            ASSERT_NEAR(p.y, ky / 1000.0, bound + 1e-9) << kx << "," << ky;
        }
    }
}

TEST(XYPadDiamond, WorkedPoints)
{
    struct Case
    {
        float x, y;
        bool in;
    };
    // The largest float under 1: just left of the right corner is inside, while x = 1 itself is
    // outside.
    const float belowOne = std::nextafter(1.0f, 0.0f);
    // At x = 0.5 the cases put the lowest y counted inside at exactly 3·2^-26, and the next float
    // down outside.
    const float threshold = std::ldexp(3.0f, -26);
    // Of the four diamond corners only the left one, (0, 0.5), counts as inside, and of the edge
    // midpoints only those of the two left-hand edges do; the unit square's own corners are all
    // outside.
    const Case cases[] = {
        {0.0f, 0.5f, true},
        {0.5f, 0.0f, false},
        {1.0f, 0.5f, false},
        {0.5f, 1.0f, false},
        {0.5f, 0.5f, true},
        {0.25f, 0.25f, true},
        {0.25f, 0.75f, true},
        {0.75f, 0.25f, false},
        {0.75f, 0.75f, false},
        {belowOne, 0.5f, true},
        {-0.1f, 0.5f, false},
        {0.5f, threshold, true},
        {0.5f, std::nextafter(threshold, 0.0f), false},
        {0.5f, std::nextafter(1.0f, 0.0f), true},
        {0.5f, -0.001f, false},
        {0.26f, 0.24f, true},
        {0.7f, 0.2f, false},
        {0.1f, 0.4f, true},
        {0.1f, 0.6f, false},
        // 0.001 off the middle of each edge: inside toward the centre, outside away from it.
        {0.251f, 0.25f, true},
        {0.249f, 0.25f, false},
        {0.25f, 0.751f, false},
        {0.25f, 0.749f, true},
        {0.749f, 0.25f, true},
        {0.751f, 0.25f, false},
        {0.75f, 0.749f, true},
        {0.75f, 0.751f, false},
        {0.0f, 0.0f, false},
        {1.0f, 1.0f, false},
        {0.0f, 1.0f, false},
        {1.0f, 0.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inside(c.x, c.y), c.in) << c.x << ", " << c.y;
}

TEST(XYPadDiamond, NonFiniteAndDegenerateInputsAreOutside)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(inside(nan, 0.5f));
    EXPECT_FALSE(inside(0.5f, nan));
    EXPECT_FALSE(inside(-inf, 0.5f));
    EXPECT_FALSE(inside(0.5f, inf));
    // Vertex counts of 0, -3 and 1 all report outside, even for the diamond's centre.
    EXPECT_EQ(isInsidePolygon(0, kDiamondX, kDiamondY, 0.5f, 0.5f), 0);
    EXPECT_EQ(isInsidePolygon(-3, kDiamondX, kDiamondY, 0.5f, 0.5f), 0);
    EXPECT_EQ(isInsidePolygon(1, kDiamondX, kDiamondY, 0.0f, 0.4f), 0);
}

TEST(XYPadSetValue, OutsideADragTurnsYOverAndKeepsXStep)
{
    struct Case
    {
        float in;
        bool joystick;
        bool stored;
        float out;
    };
    // Both modes turn y over to 1 - y and keep x's step: value 0 comes out as packXY(0, 1),
    // packXY(0.9, 0.9) lands on y step 99 rather than 100, and 2 gives the same bits as packXY(1,
    // 1) in the first test.
    const Case cases[] = {
        {packXY(0.5f, 0.5f), false, true, fromBits(0x3F000345u)},
        {packXY(0.5f, 0.5f), true, true, fromBits(0x3F000345u)},
        {packXY(0.3f, 0.6f), false, true, fromBits(0x3E999ED8u)},
        {packXY(0.3f, 0.6f), true, true, fromBits(0x3E999ED8u)},
        {packXY(0.9f, 0.9f), false, true, steps(900, 99)},
        {packXY(1.0f, 1.0f), false, true, 1.0f},
        {0.0f, false, true, packXY(0.0f, 1.0f)},
        {2.0f, false, true, fromBits(0x3F800347u)},
        // Joystick: points outside the diamond (once y is turned over) are dropped.
        {0.0f, true, false, 0.0f},
        {packXY(1.0f, 1.0f), true, false, 0.0f},
        {packXY(0.9f, 0.9f), true, false, 0.0f},
        {packXY(0.5f, 0.25f), true, true, fromBits(0x3F0004EAu)},
        {packXY(0.25f, 0.75f), true, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        // An empty result means the value is dropped and nothing is stored.
        const auto result = valueFromOutside(c.in, c.joystick);
        ASSERT_EQ(result.has_value(), c.stored) << c.in << (c.joystick ? " joystick" : " trackpad");
        if (c.stored)
        {
            EXPECT_EQ(bits(*result), bits(c.out)) << c.in;
        }
    }
}

TEST(XYPadSetValue, ANaNValueIsTreatedAsTheOriginInTrackpadModeAndDroppedByTheJoystick)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto trackpad = valueFromOutside(nan, false);
    ASSERT_TRUE(trackpad.has_value());
    EXPECT_EQ(*trackpad, 0.0f);
    EXPECT_FALSE(valueFromOutside(nan, true).has_value());
    const auto huge = valueFromOutside(1e30f, false);
    ASSERT_TRUE(huge.has_value());
    EXPECT_TRUE(std::isfinite(*huge));
}

TEST(XYPadBinding, ParameterCornersAndTruncation)
{
    // Trackpad: the parameters' (x, y) from the bottom become the stored point from the top.
    const auto bottomLeft = valueFromOutside(packXY(0.0f, 0.0f), false);
    const auto topRight = valueFromOutside(packXY(1.0f, 1.0f), false);
    EXPECT_EQ(*bottomLeft, packXY(0.0f, 1.0f));
    EXPECT_EQ(*topRight, packXY(1.0f, 0.0f));
    EXPECT_TRUE(valueFromOutside(packXY(0.0f, 0.5f), true).has_value()); // the left corner
    EXPECT_TRUE(valueFromOutside(packXY(0.5f, 0.5f), true).has_value());
    // Conversions to float can lose a step.
    EXPECT_EQ(unpackXY(packXY(static_cast<float>(0.0019), 0.0f)).x, 0.001f);
    // Truncation takes 0.253 to step 252 and 0.502 to step 501, one below the step that the
    // decimal text names.
    EXPECT_EQ(unpackXY(packXY(static_cast<float>(0.253), 0.0f)).x, 252 * 0.001f);
    EXPECT_EQ(unpackXY(packXY(static_cast<float>(0.502), 0.0f)).x, 501 * 0.001f);
}

TEST(XYPadPointer, MapsTheTravelAreaOntoTheUnitSquare)
{
    // Fields are left, top, right, bottom; the travel area is the view inset by half the last
    // argument on each side, so x runs from 15 to 105 and y from 25 to 215, and pointer x = 60
    // reads (60 - 15) / 90 = 0.5.
    const Rect view{10.0, 20.0, 110.0, 220.0};
    const Point topLeft = pointerToNormalized(15.0, 25.0, view, 10.0);
    EXPECT_EQ(topLeft.x, 0.0f);
    EXPECT_EQ(topLeft.y, 0.0f);
    const Point bottomRight = pointerToNormalized(105.0, 215.0, view, 10.0);
    EXPECT_EQ(bottomRight.x, 1.0f);
    EXPECT_EQ(bottomRight.y, 1.0f);
    const Point beyond = pointerToNormalized(0.0, 300.0, view, 10.0);
    EXPECT_LT(beyond.x, 0.0f); // not clamped here
    EXPECT_GT(beyond.y, 1.0f);
}

TEST(XYPadPointer, ATravelAreaWithoutSizeReadsAsZeroInsteadOfDividing)
{
    // Width 10 minus 10 leaves no travel, so x reads 0; the height still leaves 90, so y stays a
    // finite ratio.
    const Point flat = pointerToNormalized(50.0, 50.0, Rect{0.0, 0.0, 10.0, 100.0}, 10.0);
    EXPECT_EQ(flat.x, 0.0f);
    EXPECT_TRUE(std::isfinite(flat.y));
    // A last argument larger than the view makes both spans negative, and both coordinates read 0.
    const Point inverted = pointerToNormalized(50.0, 50.0, Rect{0.0, 0.0, 8.0, 4.0}, 12.0);
    EXPECT_EQ(inverted.x, 0.0f);
    EXPECT_EQ(inverted.y, 0.0f);
}

TEST(XYPadPuck, SquareFollowsTheStoredPoint)
{
    const Rect view{10.0, 20.0, 110.0, 220.0};
    // At value 0 the 12-wide square sits in the view's top-left corner.
    const Rect origin = puckRect(0.0f, view, 12.0);
    EXPECT_EQ(origin.left, 10.0);
    EXPECT_EQ(origin.top, 20.0);
    EXPECT_EQ(origin.right, 22.0);
    EXPECT_EQ(origin.bottom, 32.0);
    const Rect corner = puckRect(packXY(1.0f, 1.0f), view, 12.0);
    EXPECT_EQ(corner.right, 110.0);
    // 188 is the view height 200 less the puck size, so the tolerance scales y's packing error by
    // the travel height.
    EXPECT_NEAR(corner.bottom, 220.0, 0.0002 * 188.0);
    const Rect centre = puckRect(packXY(0.5f, 0.5f), view, 12.0);
    EXPECT_DOUBLE_EQ((centre.left + centre.right) / 2, 60.0);
    EXPECT_NEAR((centre.top + centre.bottom) / 2, 120.0, 0.0001 * 188.0);
    // With size 0 the travel is the whole width of 100, so x = 0.5 puts both edges at 10 + 50 =
    // 60.
    const Rect empty = puckRect(packXY(0.5f, 0.0f), view, 0.0);
    EXPECT_EQ(empty.left, empty.right);
    EXPECT_EQ(empty.left, 60.0);
}
