// Point attributes of the GUI description and the ids in pad sub-controller names.
#include "framework/PointString.h"
#include "framework/SubControllerName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One input to parsePointText, whether it parses, and the x and y expected afterwards. Failing
// cases expect the 7s the test preloads, so a failed parse leaves both outputs untouched.
struct PointCase
{
    const char* text;
    bool parsed;
    int32_t x;
    int32_t y;
};

} // namespace

TEST(PointString, ReadsTwoNumbersAroundTheFirstComma)
{
    // Per the cases, each side of the first comma skips leading whitespace and reads an optional
    // sign and decimal digits up to the first other character, giving 0 when there are none.
    // Values past int32 saturate: "10.9" gives 10, "0x1F" gives 0, and "99999999999" gives
    // 2147483647.
    const PointCase cases[] = {
        {"35, 35", true, 35, 35},
        {"100 ,16", true, 100, 16},
        {"-12 ,15", true, -12, 15},
        {"", false, 7, 7},
        {"42", false, 7, 7},
        {"1 2", false, 7, 7},
        {"1;2", false, 7, 7},
        {",", true, 0, 0},
        {",9", true, 0, 9},
        {"9,", true, 9, 0},
        {"ab,cd", true, 0, 0},
        {"1,2,3", true, 1, 2},
        {"10.9,-2.7", true, 10, -2},
        {"007,8", true, 7, 8},
        {"0x1F,3", true, 0, 3},
        {"\t\n5,\n6", true, 5, 6},
        {"- 5,+ 6", true, 0, 0},
        {"+5,+6", true, 5, 6},
        {"99999999999,1", true, 2147483647, 1},
        {"-99999999999,-2147483648", true, -2147483647 - 1, -2147483647 - 1},
        {"1,2147483648", true, 1, 2147483647},
    };
    for (const auto& c : cases)
    {
        int32_t x = 7, y = 7;
        EXPECT_EQ(zarn::parsePointText(c.text, x, y), c.parsed) << c.text;
        EXPECT_EQ(x, c.x) << c.text;
        EXPECT_EQ(y, c.y) << c.text;
    }
}

TEST(PointString, ReadsOnlyWithinTheCountedText)
{
    // The view ends before the digits that follow it in memory.
    const std::string backing = "12,34999";
    int32_t x = 0, y = 0;
    // The view is "12,34", so the trailing 999 must not extend the second number.
    ASSERT_TRUE(zarn::parsePointText(std::string_view(backing).substr(0, 5), x, y));
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    // A comma beyond the count is not seen.
    const std::string noComma = "12 ,3";
    // The view is "12 ", which holds no comma, so the parse fails.
    EXPECT_FALSE(zarn::parsePointText(std::string_view(noComma).substr(0, 3), x, y));
}

TEST(SubControllerName, PadIds)
{
    struct Case
    {
        const char* name;
        bool parsed;
        uint32_t x;
        uint32_t y;
    };
    // Per the cases, a name parses only if it contains TrackPad or Joystick somewhere and an _X
    // later followed by _Y. Each id reads as a saturated signed 32-bit number kept as its unsigned
    // bit pattern, so -1 gives 0xFFFFFFFF and -99999999999 gives 0x80000000.
    const Case cases[] = {
        {"TrackPad_X81_Y82", true, 81, 82},
        {"Joystick_X81_Y82", true, 81, 82},
        {"VectorJoystick_X3_Y4", true, 3, 4},
        {"abcTrackPad_X1_Y2", true, 1, 2},
        {"TrackPad_Y2_X1", false, 0, 0},
        {"TrackPad_X1", false, 0, 0},
        {"TrackPad_Y1", false, 0, 0},
        {"Pad_X1_Y2", false, 0, 0},
        {"TrackPad_Xab_Y2", true, 0, 2},
        {"TrackPad_X_Y2", true, 0, 2},
        {"TrackPad_X12ab_Y2", true, 12, 2},
        {"TrackPad_X+7_Y 8", true, 7, 8},
        {"TrackPad_X-1_Y2", true, 0xFFFFFFFFu, 2},
        {"TrackPad_X1_Y2_more_words", true, 1, 2},
        {"_X5TrackPad_Y6", true, 5, 6},
        {"TrackPad_X99999999999_Y-99999999999", true, 2147483647u, 0x80000000u},
    };
    for (const auto& c : cases)
    {
        uint32_t x = 0, y = 0;
        EXPECT_EQ(zarn::parsePadControllerIds(c.name, x, y), c.parsed) << c.name;
        // When the parse fails, the outputs are not checked.
        if (c.parsed)
        {
            EXPECT_EQ(x, c.x) << c.name;
            EXPECT_EQ(y, c.y) << c.name;
        }
    }
}
