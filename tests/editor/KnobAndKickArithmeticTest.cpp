/*
 * Checks the arithmetic behind knob drawing and kick buttons. It wraps a wheel value, turns a
 * value and its maximum into a frame value and then into a pixel offset within a strip of frames,
 * and maps a kick button's class name to a send mode and the press and release edges it notifies.
 * Inputs outside the expected domain, such as NaN, zero or negative frame counts and huge or
 * infinite sizes, are checked to show the first frame.
 */
#include "editor/KickButtonModes.h"
#include "editor/KnobGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zarn;

TEST(KnobWheel, WrapsOneStepEachWay)
{
    struct Case
    {
        float in, out;
    };
    // Only one step of 1 is taken either way: −1.5 becomes −0.5 and 2.5 becomes 1.5, while exactly
    // 0 and 1 stay as they are.
    const Case cases[] = {{1.25f, 0.25f}, {-0.25f, 0.75f}, {1.0f, 1.0f},
                          {0.0f, 0.0f},   {-1.5f, -0.5f},  {2.5f, 1.5f}};
    for (const Case& c : cases)
        EXPECT_EQ(knob::wrapWheelValue(c.in), c.out) << c.in;
    EXPECT_TRUE(std::isnan(knob::wrapWheelValue(std::numeric_limits<float>::quiet_NaN())));
}

TEST(KnobFrames, WorkedOffsets)
{
    struct Case
    {
        float value, maximum;
        bool switchMode, inverse;
        int frames;
        double height, offset;
    };
    // Offsets fit floor(value × (frames − 1)) × height, counted from the last frame when inverse.
    // So 0.75 × 4 = 3 gives 60, 0.999 × 4 still gives frame 3, and inverse 0 gives frame 4, which
    // is 80. In switch mode the value is first divided by the maximum: 2 / 4 = 0.5 gives frame 2.
    const Case cases[] = {
        {0.75f, 1, false, false, 5, 20, 60},
        {0.999f, 1, false, false, 5, 20, 60},
        {1.0f, 1, false, false, 5, 20, 80},
        {0.0f, 1, false, true, 5, 20, 80},
        {2.0f, 4, true, false, 5, 20, 40},
        {1.0f, 4, true, false, 5, 20, 20},     // 1/4, the minimum plays no part
        {7.0f, 10, true, false, 11, 100, 700}, // 7/10 in single precision, just below 0.7: frame 7
        {9.0f, 10, true, false, 11, 100, 900},
        {6.9f, 10, true, false, 11, 100, 600}, // between two frames: the lower
        {-0.1f, 1, false, false, 5, 20, 0},
        {0.5f, 1, false, false, 5, 0, 0},
        {0.5f, 1, false, false, 5, 20.5, 40}, // row 41 aligned by the whole height 20
    };
    for (const Case& c : cases)
    {
        const float v = knob::frameValue(c.value, c.maximum, c.switchMode);
        EXPECT_EQ(knob::frameOffset(v, c.frames, c.height, c.inverse), c.offset)
            << c.value << "/" << c.maximum;
    }
}

TEST(KnobFrames, DescriptionValuesOutsideTheDomainShowTheFirstFrame)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(knob::frameOffset(0.5f, 5, 0.5, false), 0.0); // an image below one pixel
    EXPECT_EQ(knob::frameOffset(knob::frameValue(2.0f, 0.0f, true), 5, 20, false), 0.0); // maximum 0
    EXPECT_EQ(knob::frameOffset(knob::frameValue(0.0f, 0.0f, true), 5, 20, false), 0.0); // 0 / 0
    EXPECT_EQ(knob::frameOffset(0.5f, 0, 20, false), 0.0);                               // no frames
    EXPECT_EQ(knob::frameOffset(0.5f, -7, 20, false), 0.0);
    EXPECT_EQ(knob::frameOffset(nan, 5, 20, false), 0.0);
    // Values or frame counts too large for the frame and offset arithmetic give the first frame,
    // as does an infinite height.
    EXPECT_EQ(knob::frameOffset(1e20f, 5, 20, false), 0.0); // beyond the 32-bit range
    EXPECT_EQ(knob::frameOffset(0.5f, 2147483647, 1e9, false), 0.0);
    EXPECT_EQ(knob::frameOffset(0.5f, 5, std::numeric_limits<double>::infinity(), false), 0.0);
}

TEST(KickButtonModes, NamesAndNotifiedEdges)
{
    struct Case
    {
        const char* name;
        int mode;
        bool press, release;
    };
    // The bare name and the U suffix notify on release only, D on press only, and DU on both.
    const Case cases[] = {
        {"ZimbKickButtonDU", 0, true, true},
        {"ZimbKickButton", 1, false, true},
        {"ZimbKickButtonU", 1, false, true},
        {"ZimbKickButtonD", 2, true, false},
    };
    for (const Case& c : cases)
    {
        const auto mode = kick::sendModeForName(c.name);
        ASSERT_TRUE(mode.has_value()) << c.name;
        EXPECT_EQ(*mode, c.mode);
        EXPECT_EQ(kick::notifiesOnPress(*mode), c.press) << c.name;
        EXPECT_EQ(kick::notifiesOnRelease(*mode), c.release) << c.name;
    }
    // Matching is exact and case-sensitive: other case, a trailing space, the reversed UD suffix
    // and the empty name give no mode.
    for (const char* other : {"zimbkickbutton", "ZimbKickButton ", "ZimbKickButtonUD", ""})
        EXPECT_FALSE(kick::sendModeForName(other).has_value()) << other;
}
