/*
 * Checks how meter views are recognised and bound from their names. meterKindForName sorts a view
 * name into meter or not, image strip or LED, and inverted or not. frameNumbersFromName reads the
 * _H and _Z markers of an analog name into frame height and zero frame. parseInt32Clamped and
 * parseDouble turn attribute text into numbers, and findMeterControl looks up a control record by
 * name. The tests walk tables of cases and stream the input after each check, so a failure names
 * the case that broke.
 */
#include "editor/MeterBinding.h"
#include "editor/SafeConvert.h"

#include <gtest/gtest.h>

using namespace zarn;

// Matching is exact: a prefix before AnalogMeterView is accepted, but a wrong letter case, a
// trailing space or an empty name yields no kind. Analog names give image strips, and the Inverted
// prefix sets inversion.
TEST(MeterNames, KindsAndInversion)
{
    struct Case
    {
        const char* name;
        bool meter, imageStrip, inverted;
    };
    const Case cases[] = {
        {"AnalogMeterView_H65_Z52", true, true, false},
        {"InvertedAnalogMeterView_H32_Z20", true, true, true},
        {"LeftAnalogMeterView_H78_Z40", true, true, false},
        {"MeterView", true, false, false},
        {"InvertedMeterView", true, false, true},
        {"meterview", false, false, false},
        {"Meterview", false, false, false},
        {"MeterView ", false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases)
    {
        const auto kind = meter::meterKindForName(c.name);
        // ASSERT ends the test at the first wrong answer, and the if below keeps the optional from
        // being read when it is empty.
        ASSERT_EQ(kind.has_value(), c.meter) << c.name;
        if (kind)
        {
            EXPECT_EQ(kind->imageStrip, c.imageStrip) << c.name;
            EXPECT_EQ(kind->inverted, c.inverted) << c.name;
        }
    }
}

// The markers may come in either order. A missing marker, or one with no digits after it, reads as
// 0, and 1e999 overflows the double to HUGE_VAL.
TEST(MeterNames, FrameNumbersFromTheMarkers)
{
    struct Case
    {
        const char* name;
        double height, zero;
    };
    const Case cases[] = {
        {"AnalogMeterView_H65_Z52", 65, 52},
        {"InvertedAnalogMeterView_H32_Z20", 32, 20},
        {"LeftAnalogMeterView_H78_Z40", 78, 40},
        {"AnalogMeterView_Z52_H65", 65, 52},
        {"AnalogMeterView_Z52", 0, 52},
        {"AnalogMeterView_H65", 65, 0},
        {"AnalogMeterView", 0, 0},
        {"AnalogMeterView_H", 0, 0},
        {"AnalogMeterView_H1e999_Z", HUGE_VAL, 0},
    };
    for (const Case& c : cases)
    {
        const meter::FrameNumbers n = meter::frameNumbersFromName(c.name);
        EXPECT_EQ(n.frameHeight, c.height) << c.name;
        EXPECT_EQ(n.zeroFrame, c.zero) << c.name;
    }
}

TEST(MeterNames, NumbersParseClamped)
{
    // Integer parsing skips leading spaces and stops at the first character that cannot continue
    // the number, so 80.5 gives 80 and 0x10 gives 0. It clamps to the 32-bit range and reads null
    // or non-numeric text as 0.
    EXPECT_EQ(parseInt32Clamped("80.5"), 80);
    EXPECT_EQ(parseDouble("80.5"), 80.5);
    EXPECT_EQ(parseInt32Clamped(" -12x"), -12);
    EXPECT_EQ(parseInt32Clamped("99999999999999999999"), 2147483647);
    // Written as -2147483647 - 1 because 2147483648 does not fit an int, so the negated literal
    // would have a wider type.
    EXPECT_EQ(parseInt32Clamped("-99999999999"), -2147483647 - 1);
    EXPECT_EQ(parseInt32Clamped("0x10"), 0);
    EXPECT_EQ(parseInt32Clamped("abc"), 0);
    EXPECT_EQ(parseInt32Clamped(nullptr), 0);
    EXPECT_EQ(parseDouble(nullptr), 0.0);
}

namespace {

// Fills only the fields findMeterControl reads; the rest keep their defaults.
CControlDescriptor control(const char* name, float attack, float release, int mode, bool log, float* meter)
{
    CControlDescriptor record;
    record.name = name;
    record.meterAttackMs = attack;
    record.meterReleaseMs = release;
    record.meterDetectorMode = mode;
    record.logMeter = log;
    record.meterVariable = meter;
    return record;
}

} // namespace

TEST(MeterBinding, MatchesByNameAndTheLastOneDecides)
{
    float level = 0.0f;
    CControlList controls;
    // An unnamed record ahead of the named ones; the lookups below still reach past it.
    controls.append(CControlDescriptor{}); // default record
    controls.append(control("Attack", 10.0f, 500.0f, 2, false, nullptr));
    controls.append(control("Level", 5.0f, 300.0f, 0, true, &level));
    controls.append(control("Level", 7.0f, 250.0f, 1, false, &level));

    const auto led = meter::findMeterControl(controls, "Attack", false);
    ASSERT_TRUE(led.has_value());
    EXPECT_EQ(led->attackMs, 10.0f);
    EXPECT_EQ(led->releaseMs, 500.0f);
    EXPECT_EQ(led->mode, 2);
    EXPECT_FALSE(led->logOutput);
    // With the third argument true, only a record that carries a meter variable counts, and Attack
    // has none.
    EXPECT_FALSE(meter::findMeterControl(controls, "Attack", true).has_value()); // no meter variable

    // Both Level records qualify and the later one wins: 7 ms and mode 1, not 5 ms and mode 0.
    const auto last = meter::findMeterControl(controls, "Level", true);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->attackMs, 7.0f);
    EXPECT_EQ(last->mode, 1);
    // Names compare case-sensitively, and a null name or an empty list finds nothing.
    EXPECT_FALSE(meter::findMeterControl(controls, "level", false).has_value());
    EXPECT_FALSE(meter::findMeterControl(controls, nullptr, false).has_value());
    EXPECT_FALSE(meter::findMeterControl(CControlList{}, "Level", false).has_value());
}
