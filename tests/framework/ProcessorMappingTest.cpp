/*
 * Tests of the Processor's mapping of MIDI controllers onto parameters, its units and factory
 * preset list, and the timer ping that copies plug-in values back into the parameters once a
 * refresh has been requested. Some tests rebuild the processor through start() with factories that
 * mark controls as MIDI-learned or change the preset names.
 */
#include "ProcessorFixture.h"

#include "vst3/UString.h"

#include <string>

namespace zarn::test {

using namespace Steinberg::Vst::Mesk2VST3;

namespace {

// Controls 0 and 1 both learn controller 20 and control 3 learns controller 7, so the tests can
// see which duplicate wins and whether a learned control overrides a fixed mapping.
CPlugIn* makeLearnedControls()
{
    auto* p = static_cast<CFakePlugIn*>(makeDefaultFakePlugIn());
    p->controls.getAt(0)->midiLearn = true;
    p->controls.getAt(0)->midiControllerNumber = 20;
    p->controls.getAt(1)->midiLearn = true;
    p->controls.getAt(1)->midiControllerNumber = 20;
    p->controls.getAt(3)->midiLearn = true;
    p->controls.getAt(3)->midiControllerNumber = 7;
    return p;
}

} // namespace

TEST_F(ProcessorTest, MidiControllersMapOntoParameters)
{
    processor->release();
    start(makeLearnedControls);
    struct Case
    {
        int16 controller;
        tresult result;
        ParamID id;
    };
    // The fixed controllers map to pseudo-parameters, and 128 and 129 reach channel pressure and
    // pitch bend. Controller 7 stays on MIDI volume even though control 3 learned it, and 20 goes
    // to control 1. Unmapped numbers fail.
    const Case cases[] = {
        {1, kResultTrue, kModWheelId},
        {7, kResultTrue, kMidiVolumeId},
        {10, kResultTrue, kMidiPanId},
        {11, kResultTrue, kMidiExpressionId},
        {64, kResultTrue, kSustainPedalId},
        {123, kResultTrue, kAllNotesOffId},
        {128, kResultTrue, kChannelPressureId},
        {129, kResultTrue, kPitchBendId},
        {20, kResultTrue, 1}, // the later of two learned controls
        {2, kResultFalse, 0},
        {0, kResultFalse, 0},
        {130, kResultFalse, 0},
    };
    for (const Case& c : cases)
    {
        // The id starts at 12345, so the cases can show that a failed lookup on bus 0 writes 0.
        ParamID id = 12345;
        // Channel 5 is passed, and the mapping still answers for it.
        EXPECT_EQ(processor->getMidiControllerAssignment(0, 5, c.controller, id), c.result) << c.controller;
        EXPECT_EQ(id, c.id) << c.controller;
    }
    ParamID untouched = 12345;
    // On bus 1 the lookup fails without writing the id.
    EXPECT_EQ(processor->getMidiControllerAssignment(1, 0, 7, untouched), kResultFalse);
    EXPECT_EQ(untouched, 12345u);
}

TEST_F(ProcessorTest, UnitsAndThePresetList)
{
    ASSERT_EQ(processor->getUnitCount(), 2);
    UnitInfo unit{};
    ASSERT_EQ(processor->getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(ascii(unit.name), "RootUnit");
    EXPECT_EQ(unit.id, 1);
    EXPECT_EQ(unit.parentUnitId, 0);
    EXPECT_EQ(unit.programListId, kNoProgramListId);
    ASSERT_EQ(processor->getUnitInfo(1, unit), kResultOk);
    EXPECT_EQ(ascii(unit.name), "PresetsUnit");
    EXPECT_EQ(unit.id, kRootUnitId);
    EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
    EXPECT_EQ(unit.programListId, kFactoryPresetListId);
    EXPECT_EQ(processor->getUnitInfo(2, unit), kResultFalse);
    EXPECT_EQ(processor->getUnitInfo(-1, unit), kResultFalse);

    EXPECT_EQ(processor->getProgramListCount(), 1);
    ProgramListInfo list{};
    ASSERT_EQ(processor->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.id, kFactoryPresetListId);
    EXPECT_EQ(ascii(list.name), "Presets");
    // Only the first preset name is set, so the list holds one program.
    EXPECT_EQ(list.programCount, 1);
    EXPECT_EQ(processor->getProgramListInfo(1, list), kResultFalse);

    String128 name{};
    EXPECT_EQ(processor->getProgramName(kFactoryPresetListId, 0, name), kResultOk);
    EXPECT_EQ(ascii(name), "Factory Preset");
    // An index beyond the program count still yields the default name.
    EXPECT_EQ(processor->getProgramName(kFactoryPresetListId, 7, name), kResultOk);
    EXPECT_EQ(ascii(name), "Factory Preset");
    // An unknown list id fails.
    EXPECT_EQ(processor->getProgramName(5, 0, name), kResultFalse);
    EXPECT_EQ(processor->getProgramInfo(kFactoryPresetListId, 0, "name", name), kResultFalse);
    EXPECT_EQ(processor->hasProgramPitchNames(kFactoryPresetListId, 0), kResultFalse);
    EXPECT_EQ(processor->setProgramName(kFactoryPresetListId, 0, name), kResultFalse);

    // Any unit id is accepted and read back as the selection.
    EXPECT_EQ(processor->selectUnit(5), kResultTrue);
    EXPECT_EQ(processor->getSelectedUnit(), 5);
    EXPECT_EQ(processor->notifyUnitSelection(), kResultFalse); // no handler set
}

TEST_F(ProcessorTest, PresetSlotsWithGapsAndNone)
{
    processor->release();
    start([] {
        auto* p = static_cast<CFakePlugIn*>(makeDefaultFakePlugIn());
        // The empty name at slot 1 is skipped, not taken as the end, so "Second" becomes program 1
        // of two.
        p->presetNames[1] = "";
        p->presetNames[2] = "Second";
        return static_cast<CPlugIn*>(p);
    });
    ProgramListInfo list{};
    processor->getProgramListInfo(0, list);
    EXPECT_EQ(list.programCount, 2);
    String128 name{};
    processor->getProgramName(kFactoryPresetListId, 1, name);
    EXPECT_EQ(ascii(name), "Second");

    processor->release();
    start([] {
        auto* p = static_cast<CFakePlugIn*>(makeDefaultFakePlugIn());
        // With no first name there are no presets: the presets unit and the program list both
        // disappear.
        p->presetNames[0] = nullptr;
        return static_cast<CPlugIn*>(p);
    });
    EXPECT_EQ(processor->getUnitCount(), 1);
    EXPECT_EQ(processor->getProgramListCount(), 0);
}

TEST_F(ProcessorTest, TimerPingResyncsParametersOnRequest)
{
    plugIn()->floats[0] = 2.5f;
    plugIn()->doubles[0] = 600.0; // volt/octave control
    processor->receiveText("VSTGUITimerPing");
    // Without a refresh request the ping leaves the parameter at its old value, even though the
    // plug-in's value changed.
    EXPECT_EQ(processor->getParamNormalized(1), 0.0); // no request, no resync
    plugIn()->requestGuiRefresh();
    processor->receiveText("VSTGUITimerPing");
    // Float 2.5 in the range 0..10 resyncs to 0.25.
    EXPECT_DOUBLE_EQ(processor->getParamNormalized(1), 0.25);
    EXPECT_NEAR(processor->getParamNormalized(2), 0.5, 1e-3);
    // The resync clears the request flag.
    EXPECT_EQ(plugIn()->guiRefreshRequested.load(), 0);
}

} // namespace zarn::test
