/*
 * Unit tests for the CPlugIn base and the conversion between a control's stored value and its
 * normalized value. They check the base's default fields, its MIDI note frequency table, its GUI
 * message hook and its refresh flag. They also check that deleting through a base pointer frees
 * everything the plug-in allocated. CFakePlugIn holds one value array per control type (floats,
 * ints, uints, doubles) and records each hook call, so the tests can tell what was stored and that
 * one set produced one notification.
 */
#include "FakePlugIn.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(PlugIn, BaseDefaults)
{
    CPlugIn plugIn;
    EXPECT_FALSE(plugIn.isInstrument);
    EXPECT_FALSE(plugIn.passAllMidi);
    EXPECT_FALSE(plugIn.wantsBufferCalls);
    EXPECT_EQ(plugIn.sampleRate, 44100);
    EXPECT_EQ(plugIn.controls.count(), 0);
    EXPECT_STREQ(plugIn.productName, "Name Not Set.");
    EXPECT_STREQ(plugIn.assignButtonLabels[0], "B1");
    EXPECT_STREQ(plugIn.assignButtonLabels[2], "B3");
    EXPECT_EQ(plugIn.guiRefreshRequested.load(), 0);
    EXPECT_STREQ(plugIn.joystickXControl.name, "MIDI JS X");
    EXPECT_EQ(plugIn.joystickXControl.midiControllerNumber, 16);
    EXPECT_EQ(plugIn.joystickYControl.midiControllerNumber, 17);
}

TEST(PlugIn, NoteFrequencyTable)
{
    CPlugIn plugIn;
    // The values fit 440 * 2^((n - 69) / 12): note 0 gives 440 / 2^5.75 ≈ 8.1758, note 57 is one
    // octave below 440, and note 126 gives 440 * 2^4.75 ≈ 11839.8.
    EXPECT_NEAR(plugIn.midiNoteFrequencies[0], 8.175799f, 1e-5f);
    EXPECT_EQ(plugIn.midiNoteFrequencies[57], 220.0f);
    EXPECT_EQ(plugIn.midiNoteFrequencies[69], 440.0f);
    EXPECT_NEAR(plugIn.midiNoteFrequencies[126], 11839.82f, 0.01f);
    // The table has 127 entries, so the valid indexes run from 0 to 126.
    EXPECT_EQ(std::size(plugIn.midiNoteFrequencies), 127u);
}

TEST(PlugIn, GuiHookAndRefreshFlag)
{
    CPlugIn plugIn;
    GuiMessageRecord record;
    // Each of these message codes gets a null reply, and the hook also accepts a null record and
    // returns null.
    for (uint32_t code : {0u, 1u, 2u, 3u, 5u, 6u, 7u})
    {
        record.message = code;
        EXPECT_EQ(plugIn.handleGuiMessage(&record), nullptr);
    }
    EXPECT_EQ(plugIn.handleGuiMessage(nullptr), nullptr);
    EXPECT_FALSE(record.replyFlag);

    // Two requests before anyone reads the flag still leave it at 1, because requests collapse
    // into one flag rather than being counted.
    plugIn.requestGuiRefresh();
    plugIn.requestGuiRefresh();
    EXPECT_EQ(plugIn.guiRefreshRequested.load(), 1);
}

TEST(PlugIn, DestructorFreesWhatThePlugInOwns)
{
    // The scope counts allocations and frees made while it lives, so the final check covers
    // everything this test allocates.
    zarn::test::AllocationScope heap;
    auto* plugIn = new CFakePlugIn;
    // Arrays placed in the value slots belong to the plug-in from here on, and its destructor must
    // release them.
    plugIn->valueArrays[0] = new float[112]();
    plugIn->valueArrays[15] = new float[112]();
    plugIn->addControl(zarn::kControlFloat, 0.0f, 1.0f);
    plugIn->addControl(zarn::kControlInt, 0.0f, 1.0f);
    ASSERT_GT(heap.count(), 4); // the object, two arrays, the control nodes, its own array
    // Deleting through the base type proves that the base destructor path alone releases the
    // arrays and the control nodes.
    delete static_cast<CPlugIn*>(plugIn);
    EXPECT_EQ(heap.frees(), heap.count());
}

TEST(PlugIn, ReadsNormalizedValuesByType)
{
    CFakePlugIn plugIn;
    plugIn.addControl(zarn::kControlFloat, 0.0f, 10.0f);
    plugIn.addControl(zarn::kControlInt, -1.0f, 1.0f);
    plugIn.addControl(zarn::kControlUint, 0.0f, 4.0f);
    plugIn.addControl(zarn::kControlDouble, 0.0f, 2.0f);
    plugIn.addControl(zarn::kControlNone, 0.0f, 1.0f);
    plugIn.addControl(zarn::kControlFloat, 3.0f, 3.0f); // degenerate range
    // Each type's array is indexed by how many controls of that type came earlier, so floats[1]
    // backs control 5, the second float control.
    plugIn.floats[0] = 2.5f;
    plugIn.ints[0] = 1;
    plugIn.uints[0] = 3;
    plugIn.doubles[0] = 0.5;
    plugIn.floats[1] = 3.0f;

    // The results follow (value - min) / (max - min): 2.5 in 0..10 gives 0.25, 1 in -1..1 gives 1,
    // 3 in 0..4 gives 0.75, and 0.5 in 0..2 gives 0.25.
    EXPECT_FLOAT_EQ(plugIn.getNormalizedControlValue(0), 0.25f);
    EXPECT_FLOAT_EQ(plugIn.getNormalizedControlValue(1), 1.0f);
    EXPECT_FLOAT_EQ(plugIn.getNormalizedControlValue(2), 0.75f);
    EXPECT_FLOAT_EQ(plugIn.getNormalizedControlValue(3), 0.25f);
    // A control with no value type reads 0.
    EXPECT_EQ(plugIn.getNormalizedControlValue(4), 0.0f);
    // When min equals max, the read yields 0 instead of dividing by a zero span.
    EXPECT_EQ(plugIn.getNormalizedControlValue(5), 0.0f);
    // Indexes below 0 or past the last control read 0.
    EXPECT_EQ(plugIn.getNormalizedControlValue(-1), 0.0f);
    EXPECT_EQ(plugIn.getNormalizedControlValue(6), 0.0f);
}

TEST(PlugIn, SetNormalizedStoresByTypeAndNotifies)
{
    struct Case
    {
        int32_t type;
        float min, max, normalized;
        double expected;
    };
    // The cases expect min + normalized * (max - min), truncated for integer types: for example
    // 0.75 in 0..2 gives 1.5, stored as 1. The expected value is a double so that every type
    // compares through one field.
    const Case cases[] = {
        {zarn::kControlInt, -1.0f, 1.0f, 0.2f, 0.0}, // -0.6 truncates toward zero
        {zarn::kControlInt, 0.0f, 2.0f, 0.75f, 1.0},
        {zarn::kControlUint, 0.0f, 17.0f, 0.99f, 16.0}, // 16.83 still truncates
        {zarn::kControlUint, 0.0f, 17.0f, 1.0f, 17.0},
        {zarn::kControlInt, 0.0f, 10.0f, 0.7f, 7.0}, // 6.9999995 in single precision snaps to 7
        {zarn::kControlUint, 0.0f, 3.0f, 1.0f / 3.0f, 1.0},
        {zarn::kControlFloat, 0.0f, 10.0f, 2.0f, 20.0}, // not clamped
        {zarn::kControlDouble, 0.0f, 1.0f, 0.1f, static_cast<double>(0.1f)},
        {zarn::kControlUint, 0.0f, 4.0f, -1.0f, 0.0}, // below zero never wraps around
    };
    for (const Case& c : cases)
    {
        // A fresh plug-in for each case keeps the control at index 0 and leaves only this set in
        // the call log.
        CFakePlugIn plugIn;
        plugIn.addControl(c.type, c.min, c.max);
        plugIn.setNormalizedControlValue(0, c.normalized);
        double stored = 0.0;
        switch (c.type)
        {
        case zarn::kControlInt:
            stored = plugIn.ints[0];
            break;
        case zarn::kControlUint:
            stored = plugIn.uints[0];
            break;
        case zarn::kControlFloat:
            stored = plugIn.floats[0];
            break;
        default:
            stored = plugIn.doubles[0];
            break;
        }
        EXPECT_EQ(stored, c.expected) << "type " << c.type << " normalized " << c.normalized;
        // Each set records exactly one control-change hook call, and that call's first argument is
        // 100.
        ASSERT_EQ(plugIn.countOf(HookCall::kControlChange), 1);
        EXPECT_EQ(plugIn.calls[0].a, 100);
    }
}

TEST(PlugIn, SetNormalizedEdgeCases)
{
    CFakePlugIn plugIn;
    plugIn.addControl(zarn::kControlNone, 0.0f, 1.0f);
    plugIn.setNormalizedControlValue(0, 0.5f);
    EXPECT_EQ(plugIn.countOf(HookCall::kControlChange), 1); // nothing stored, still notified

    // forget clears the recorded calls, so the next lines can show that out-of-range indexes make
    // no call at all.
    plugIn.forget();
    plugIn.setNormalizedControlValue(1, 0.5f);
    plugIn.setNormalizedControlValue(-1, 0.5f);
    EXPECT_EQ(plugIn.callCount, 0);
}

// Normalized values are not clamped, so a host's NaN or a huge value reaches the integer
// conversion: each must store a defined integer at the edge of the type's range.
TEST(PlugIn, NonFiniteAndHugeNormalizedValuesStoreDefinedIntegers)
{
    // INT32_MAX. Floats near 2^31 are spaced 128 apart, so the largest float below it is
    // 2147483520 = kIntTop - 127, and the bounds admit that value as well as kIntTop.
    constexpr double kIntTop = 2147483647.0;
    struct Case
    {
        int32_t type;
        float normalized;
        double low, high; // the stored value lies in [low, high]
    };
    const Case cases[] = {
        {zarn::kControlInt, std::nanf(""), 0.0, 0.0},
        {zarn::kControlInt, 1e30f, kIntTop - 128.0, kIntTop},
        {zarn::kControlInt, -1e30f, -kIntTop - 1.0, -kIntTop + 127.0},
        {zarn::kControlInt, std::numeric_limits<float>::infinity(), kIntTop - 128.0, kIntTop},
        {zarn::kControlUint, std::nanf(""), 0.0, 0.0},
        {zarn::kControlUint, -1e30f, 0.0, 0.0},
        {zarn::kControlUint, 1e30f, kIntTop - 128.0, 4294967295.0},
    };
    for (const Case& c : cases)
    {
        CFakePlugIn plugIn;
        plugIn.addControl(c.type, 0.0f, 10.0f);
        // Both values start at 5, so a case that expects 0 fails if the conversion leaves the old
        // value in place.
        plugIn.ints[0] = 5;
        plugIn.uints[0] = 5;
        plugIn.setNormalizedControlValue(0, c.normalized);
        const double stored = c.type == zarn::kControlInt ? static_cast<double>(plugIn.ints[0])
                                                          : static_cast<double>(plugIn.uints[0]);
        EXPECT_GE(stored, c.low) << "type " << c.type << " normalized " << c.normalized;
        EXPECT_LE(stored, c.high) << "type " << c.type << " normalized " << c.normalized;
    }
}
