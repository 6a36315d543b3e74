/*
 * Checks the pure mapping functions item by item, including fallbacks for items out of range. It
 * then checks that applyAllControls carries the mapped values into the engine's controls, the
 * wiring and every voice. The engine tests use the same numbers as the tables, so both halves can
 * be read side by side.
 */
#include "synth/EnumMapping.h"

#include "SynthTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace zarn;

// Items 1 and 2 both give type 1. Item 6 and any larger item fall back to type 0.
TEST(EnumMapping, OscillatorSlotTypes)
{
    struct Case
    {
        uint32_t item;
        int type;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 0}, {4000000000u, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(oscSlotTypeForItem(c.item), c.type) << "item " << c.item;
}

// The 35 items map to 35 distinct rows out of 0..37, and rows 2, 36 and 37 are never chosen. Item
// 35 and beyond give row 0.
TEST(EnumMapping, OscillatorWaveRowsCoverEveryRowButTheUnusedOnes)
{
    const int expected[35] = {1,  0,  13, 14, 7,  9,  27, 34, 33, 30, 29, 28, 21, 8,  10, 11, 25, 22,
                              24, 15, 16, 17, 12, 18, 20, 35, 3,  4,  5,  6,  19, 23, 26, 32, 31};
    bool seen[38] = {};
    for (uint32_t item = 0; item < 35; ++item)
    {
        const int row = oscTableRowForItem(item);
        EXPECT_EQ(row, expected[item]) << "item " << item;
        // These assertions stop the test before seen is indexed out of its 38 entries.
        ASSERT_GE(row, 0);
        ASSERT_LE(row, 37);
        EXPECT_FALSE(seen[row]) << "row " << row << " chosen twice";
        seen[row] = true;
    }
    EXPECT_FALSE(seen[2]);
    EXPECT_FALSE(seen[36]);
    EXPECT_FALSE(seen[37]);
    EXPECT_EQ(oscTableRowForItem(35), 0);
    EXPECT_EQ(oscTableRowForItem(0xFFFFFFFFu), 0);
}

// Items 1, 2 and 3 are reordered to rows 4, 3 and 1. From item 4 on, the row is item + 1, so item
// 4 gives row 5. Any item from 12 on gives row 0.
TEST(EnumMapping, LfoRows)
{
    const int expected[12] = {0, 4, 3, 1, 5, 6, 7, 8, 9, 10, 11, 12};
    for (uint32_t item = 0; item < 12; ++item)
        EXPECT_EQ(lfoTableRowForItem(item), expected[item]) << "item " << item;
    for (uint32_t item : {12u, 16u, 1000u})
        EXPECT_EQ(lfoTableRowForItem(item), 0) << "item " << item;
}

// Items 0..15 give ratios 1..16 and item 16 gives pi; anything above falls back to 1.0.
TEST(EnumMapping, FmRatios)
{
    for (uint32_t item = 0; item < 16; ++item)
        EXPECT_EQ(fmRatioForItem(item), static_cast<double>(item + 1));
    EXPECT_EQ(fmRatioForItem(16), 3.141592653589793);
    EXPECT_EQ(fmRatioForItem(17), 1.0);
    EXPECT_EQ(fmRatioForItem(9), 10.0);
}

// Items 0..8 pass through unchanged; anything larger, up to the top bit, gives 0.
TEST(EnumMapping, FilterTypes)
{
    for (uint32_t item = 0; item <= 8; ++item)
        EXPECT_EQ(filterTypeForItem(item), static_cast<int>(item));
    EXPECT_EQ(filterTypeForItem(9), 0);
    EXPECT_EQ(filterTypeForItem(0x80000000u), 0);
}

// Only type 2 depends on the operation: 0 gives difference, 1 product, 2 plain. Type 1 is always
// plain, and every other type keeps the previous mode.
TEST(EnumMapping, ReadModes)
{
    struct Case
    {
        uint32_t type, operation;
        WaveReadMode mode;
    };
    const Case cases[] = {
        {2, 0, WaveReadMode::kDifference}, {2, 1, WaveReadMode::kProduct}, {2, 2, WaveReadMode::kPlain},
        {1, 0, WaveReadMode::kPlain},      {1, 1, WaveReadMode::kPlain},   {0, 1, WaveReadMode::kKeep},
        {3, 0, WaveReadMode::kKeep},       {4, 1, WaveReadMode::kKeep},    {5, 0, WaveReadMode::kKeep},
        {6, 1, WaveReadMode::kKeep},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mode, waveReadModeForItems(c.type, c.operation))
            << "type " << c.type << " operation " << c.operation;
}

// ---- the mapping stage inside the engine ----

TEST(EnumMappingStage, ArithmeticReadModesReachEveryVoice)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    struct Case
    {
        uint32_t operation;
        int32_t readMode;
    };
    // As stored in a voice, product is 2, difference 1 and plain 0. So operation 1 gives 2 and
    // operation 2 gives 0.
    const Case cases[] = {{1, 2}, {0, 1}, {2, 0}};
    synth->osc1TypeEnum = 2;
    for (const Case& c : cases)
    {
        synth->osc1OperationEnum = c.operation;
        synth->applyAllControls();
        // Type enum 2 maps to slot type 1, as in the table test above.
        EXPECT_EQ(synth->wiring->osc1SlotType, 1);
        for (const CSynthVoice& voice : synth->voices)
            EXPECT_EQ(voice.oscSlots[0].waveTableOsc.readMode, c.readMode) << "operation " << c.operation;
    }
}

TEST(EnumMappingStage, OtherTypesKeepTheLastReadMode)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    // Operation 1 sets read mode 2, which the types that keep the mode should then leave alone.
    synth->osc3TypeEnum = 2;
    synth->osc3OperationEnum = 1;
    synth->applyAllControls();
    // Type 0 keeps the mode as well, matching the {0, 1, kKeep} row.
    for (uint32_t type : {3u, 4u, 5u, 6u, 0u})
    {
        synth->osc3TypeEnum = type;
        synth->applyAllControls();
        for (const CSynthVoice& voice : synth->voices)
            EXPECT_EQ(voice.oscSlots[2].waveTableOsc.readMode, 2) << "type " << type;
    }
    // Type 1 maps to plain, so the read mode drops to 0.
    synth->osc3TypeEnum = 1;
    synth->applyAllControls();
    for (const CSynthVoice& voice : synth->voices)
        EXPECT_EQ(voice.oscSlots[2].waveTableOsc.readMode, 0);
}

TEST(EnumMappingStage, MappedControlsFollowTheirEnumerations)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    // Item 25 maps to row 35 and LFO item 2 to row 3; filter item 9 is out of range and gives 0.
    synth->osc2WaveEnum = 25;
    synth->osc3WaveEnum = 25;
    synth->LFO1WaveEnum = 2;
    synth->fil1TypeEnum = 2;
    synth->fil2TypeEnum = 9;
    synth->fil1TypeControl = 5; // a host write is replaced in the update it starts
    synth->applyAllControls();
    EXPECT_EQ(synth->osc2Wave, 35);
    EXPECT_EQ(synth->osc3Wave, 35);
    EXPECT_EQ(synth->lfo1Waveform, 3);
    EXPECT_EQ(synth->fil1TypeControl, 2);
    EXPECT_EQ(synth->fil2TypeControl, 0);
}

TEST(EnumMappingStage, FmRatiosReachTheFmGenerators)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    synth->osc2TypeEnum = 4;
    // The carrier item lands in ratioDenominator and the modulator item in ratioNumerator: 9 gives
    // 10.0 and 16 gives pi.
    synth->osc2CarRatioEnum = 9;
    synth->osc2ModRatioEnum = 16;
    synth->applyAllControls();
    for (const CSynthVoice& voice : synth->voices)
    {
        EXPECT_EQ(voice.oscSlots[1].fmOsc.ratioDenominator, 10.0);
        EXPECT_EQ(voice.oscSlots[1].fmOsc.ratioNumerator, 3.141592653589793);
    }
    synth->osc2ModRatioEnum = 17;
    synth->applyAllControls();
    // Item 17 falls back to 1.0; only voice 5 is checked for it.
    EXPECT_EQ(synth->voices[5].oscSlots[1].fmOsc.ratioNumerator, 1.0);
}
