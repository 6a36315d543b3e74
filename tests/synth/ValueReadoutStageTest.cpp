// The update's read-out stage: while a press is selected, each update reports the chosen
// variable to the editor; otherwise it reports nothing.
#include "SynthTestSupport.h"
#include "synth/ValueReadout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string reportedText(const zarn::CEditorState::ValueReadout& r)
{
    char text[64] = {};
    zarn::readout::formatValue(text, sizeof text, r.kind, r.value, r.index, r.unit, r.precision);
    return text;
}

uint32_t selectRow(CVelmorSynthi& synth, int row, uint32_t press = 1)
{
    const uint32_t selection = press * CVelmorSynthi::kReadoutRowSlots + uint32_t(row);
    synth.readoutSelection.store(selection);
    return selection;
}

TEST(ValueReadoutStage, NoPressNoReport)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    zarn::CEditorState seen;
    uint32_t serial = 0;
    synth->readEditorState(seen, serial);
    synth->applyAllControls();
    EXPECT_FALSE(synth->readEditorState(seen, serial));
    EXPECT_EQ(seen.readout.selection, 0u);
}

// An editor can open before any update has run: a press on filter 1's cutoff already finds its
// row, because the start-up switches (filter 1 low-pass) were published when the engine was made.
TEST(ValueReadoutStage, StartupSwitchesArePublishedBeforeAnyUpdate)
{
    auto synth = zarn::synthtest::makeSynth();
    zarn::CEditorState seen;
    uint32_t serial = 0;
    synth->readEditorState(seen, serial);
    EXPECT_EQ(seen.switches, synth->readoutSwitches());
    EXPECT_EQ(seen.switches.filterType[0], 1u);
    const zarn::readout::Row& cutoff = zarn::readout::rows()[20];
    EXPECT_EQ(zarn::readout::findRow(cutoff.left, cutoff.top, seen.switches), 20);
}

TEST(ValueReadoutStage, ReportsTheSelectedVariableAtEachUpdate)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    struct Case
    {
        int row; // 0-based row of the hit map
        void (*set)(CVelmorSynthi&);
        const char* text;
    };
    const Case cases[] = {
        {52, [](CVelmorSynthi& s) { s.masterVoldB = -9.0; }, "-9dB"},
        {20, [](CVelmorSynthi& s) { s.fil1CutoffControl = 1000.0; }, "1000Hz"},
        {26, [](CVelmorSynthi& s) { s.filEnvAtt = 0.0123; }, "0.012s"},
        {4, [](CVelmorSynthi& s) { s.osc1Oct = -2; }, "-2"},
        {41, [](CVelmorSynthi& s) { s.LFO1RateSyncedControl = 11; }, "3/16"},
        {48, [](CVelmorSynthi& s) { s.delayTimeSyncedControl = 1; }, "1/16T"},
        {38, [](CVelmorSynthi& s) { s.smoothedX = 0.125; }, "0.13"},
    };
    uint32_t press = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const uint32_t selection = selectRow(*synth, c.row, press++);
        c.set(*synth);
        synth->applyValueReadout();
        zarn::CEditorState seen;
        uint32_t serial = 0;
        ASSERT_TRUE(synth->readEditorState(seen, serial));
        EXPECT_EQ(seen.readout.selection, selection);
        EXPECT_EQ(reportedText(seen.readout), c.text);
    }
}

TEST(ValueReadoutStage, TheControlChangeThatMovesTheKnobReportsItsNewValue)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    selectRow(*synth, 52);
    synth->masterVoldB = -3.0;
    synth->onControlChange(118);
    zarn::CEditorState seen;
    uint32_t serial = 0;
    ASSERT_TRUE(synth->readEditorState(seen, serial));
    EXPECT_EQ(reportedText(seen.readout), "-3dB");
}

} // namespace
