#include "FakePlugIn.h"

#include <gtest/gtest.h>

#include <cmath>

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
    ASSERT_NE(plugIn.spareValues, nullptr);
    EXPECT_EQ(plugIn.spareValues[111], 0.0f);
    EXPECT_EQ(plugIn.reservedFloatQuery(), -1.0f);
    EXPECT_EQ(plugIn.reservedIntQuery(), 0);
}

TEST(PlugIn, NoteFrequencyTable)
{
    CPlugIn plugIn;
    EXPECT_NEAR(plugIn.midiNoteFrequencies[0], 8.175799f, 1e-5f);
    EXPECT_EQ(plugIn.midiNoteFrequencies[57], 220.0f);
    EXPECT_EQ(plugIn.midiNoteFrequencies[69], 440.0f);
    EXPECT_NEAR(plugIn.midiNoteFrequencies[126], 11839.82f, 0.01f);
    EXPECT_EQ(std::size(plugIn.midiNoteFrequencies), 127u);
}

TEST(PlugIn, GuiHookAndRefreshFlag)
{
    CPlugIn plugIn;
    GuiMessageRecord record;
    for (uint32_t code : {0u, 1u, 2u, 3u, 5u, 6u, 7u})
    {
        record.message = code;
        EXPECT_EQ(plugIn.handleGuiMessage(&record), nullptr);
    }
    EXPECT_EQ(plugIn.handleGuiMessage(nullptr), nullptr);
    EXPECT_FALSE(record.replyFlag);

    plugIn.requestGuiRefresh();
    plugIn.requestGuiRefresh();
    EXPECT_EQ(plugIn.guiRefreshRequested.load(), 1);
}

TEST(PlugIn, DestructorFreesOwnedArrays)
{
    auto* plugIn = new CFakePlugIn;
    plugIn->valueArrays[0] = new float[112]();
    plugIn->valueArrays[15] = new float[112]();
    plugIn->addControl(kControlFloat, 0.0f, 1.0f);
    delete static_cast<CPlugIn*>(plugIn); // leak checkers see anything left behind
}

TEST(PlugIn, ReadsNormalizedValuesByType)
{
    CFakePlugIn plugIn;
    plugIn.addControl(kControlFloat, 0.0f, 10.0f);
    plugIn.addControl(kControlInt, -1.0f, 1.0f);
    plugIn.addControl(kControlUint, 0.0f, 4.0f);
    plugIn.addControl(kControlDouble, 0.0f, 2.0f);
    plugIn.addControl(kControlNone, 0.0f, 1.0f);
    plugIn.addControl(kControlFloat, 3.0f, 3.0f); // degenerate range
    plugIn.floats[0] = 2.5f;
    plugIn.ints[0] = 1;
    plugIn.uints[0] = 3;
    plugIn.doubles[0] = 0.5;
    plugIn.floats[1] = 3.0f;

    EXPECT_FLOAT_EQ(plugIn.getNormalizedControlValue(0), 0.25f);
    EXPECT_FLOAT_EQ(plugIn.getNormalizedControlValue(1), 1.0f);
    EXPECT_FLOAT_EQ(plugIn.getNormalizedControlValue(2), 0.75f);
    EXPECT_FLOAT_EQ(plugIn.getNormalizedControlValue(3), 0.25f);
    EXPECT_EQ(plugIn.getNormalizedControlValue(4), 0.0f);
    EXPECT_EQ(plugIn.getNormalizedControlValue(5), 0.0f);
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
    const Case cases[] = {
        {kControlInt, -1.0f, 1.0f, 0.2f, 0.0}, // -0.6 truncates toward zero
        {kControlInt, 0.0f, 2.0f, 0.75f, 1.0},
        {kControlUint, 0.0f, 17.0f, 0.99f, 16.0}, // 16.83 still truncates
        {kControlUint, 0.0f, 17.0f, 1.0f, 17.0},
        {kControlInt, 0.0f, 10.0f, 0.7f, 7.0}, // 6.9999995 in single precision snaps to 7
        {kControlUint, 0.0f, 3.0f, 1.0f / 3.0f, 1.0},
        {kControlFloat, 0.0f, 10.0f, 2.0f, 20.0}, // not clamped
        {kControlDouble, 0.0f, 1.0f, 0.1f, static_cast<double>(0.1f)},
        {kControlUint, 0.0f, 4.0f, -1.0f, 0.0}, // below zero never wraps around
    };
    for (const Case& c : cases)
    {
        CFakePlugIn plugIn;
        plugIn.addControl(c.type, c.min, c.max);
        plugIn.setNormalizedControlValue(0, c.normalized);
        double stored = 0.0;
        switch (c.type)
        {
        case kControlInt:
            stored = plugIn.ints[0];
            break;
        case kControlUint:
            stored = plugIn.uints[0];
            break;
        case kControlFloat:
            stored = plugIn.floats[0];
            break;
        default:
            stored = plugIn.doubles[0];
            break;
        }
        EXPECT_EQ(stored, c.expected) << "type " << c.type << " normalized " << c.normalized;
        ASSERT_EQ(plugIn.countOf(HookCall::kControlChange), 1);
        EXPECT_EQ(plugIn.calls[0].a, 100);
    }
}

TEST(PlugIn, SetNormalizedEdgeCases)
{
    CFakePlugIn plugIn;
    plugIn.addControl(kControlNone, 0.0f, 1.0f);
    plugIn.setNormalizedControlValue(0, 0.5f);
    EXPECT_EQ(plugIn.countOf(HookCall::kControlChange), 1); // nothing stored, still notified

    plugIn.forget();
    plugIn.setNormalizedControlValue(1, 0.5f);
    plugIn.setNormalizedControlValue(-1, 0.5f);
    EXPECT_EQ(plugIn.callCount, 0);

    plugIn.addControl(kControlInt, 0.0f, 10.0f);
    plugIn.setNormalizedControlValue(1, std::nanf(""));
    plugIn.setNormalizedControlValue(1, 1e30f);
    EXPECT_GE(plugIn.ints[0], 0); // huge or invalid input stays a defined integer
}
