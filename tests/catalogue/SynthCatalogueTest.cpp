// The built control list and the framework fields the catalogue sets, seen through the
// framework's own CPlugIn and CControlList.

#include "catalogue/SynthCatalogue.h"
#include "catalogue/ControlTexts.h"
#include "framework/ControlList.h"
#include "framework/PlugIn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A plug-in shaped like the synthesizer: the framework base plus the control variables.
struct CatalogueSynth : CPlugIn, zarn::CSynthControls
{
    // Every controlId passed to onControlChange is appended here in call order. The recall test
    // clears it, then checks both its length and each entry against the list.
    std::vector<int32_t> changedIds;

    bool onControlChange(int32_t controlId) override
    {
        changedIds.push_back(controlId);
        return true;
    }
    // The synthesizer is passed twice: once as the framework plug-in whose list and tail fields
    // get filled, and once as the control-variable block the descriptors point into.
    bool buildControlList() override { return zarn::buildSynthControlList(*this, *this); }

    // What the synthesizer's constructor overwrites after the build, records untouched.
    void applyStartupSettings()
    {
        // These must equal the rows' defaults. The factory-preset test expects each bound variable
        // to already equal presetValues[0] after this call.
        osc1TypeEnum = 1;
        fil1TypeEnum = 1;
        osc1Fil1Enum = 1;
        osc2Fil1Enum = 1;
        osc3Fil1Enum = 1;
        fil1Fil2Enum = 1;
        fil2AmpEnum = 1;
        LFO1RateSyncedControl = 10;
        LFO2RateSyncedControl = 10;
        delayTimeSyncedControl = 6;
    }

    // The host adapter's factory-preset recall: each preset value becomes a fraction of the
    // range in single precision and goes through setNormalizedControlValue.
    void recallPreset(int slot)
    {
        // Each value becomes (preset - min) / (max - min), computed in float. For example, a 0..17
        // control with preset 10 gets 10/17 ≈ 0.588. Float and double controls therefore come back
        // only within rounding of the preset.
        for (int32_t i = 0; i < controls.count(); ++i)
        {
            const CControlDescriptor* d = controls.getAt(i);
            // presetValues holds doubles, but the cast makes the subtraction and division against
            // the float minValue and maxValue run in single precision.
            const float plain = static_cast<float>(d->presetValues[slot]);
            setNormalizedControlValue(i, (plain - d->minValue) / (d->maxValue - d->minValue));
        }
    }

    // Reads the bound variable through the pointer that matches dataType and widens it to double,
    // so it can be compared directly with the double presetValues. Any other type falls through to
    // the unsigned pointer.
    double valueAt(int32_t index) const
    {
        const CControlDescriptor* d = controls.getAt(index);
        switch (d->dataType)
        {
        case zarn::kControlInt:
            return *d->intVariable;
        case zarn::kControlFloat:
            return *d->floatVariable;
        case zarn::kControlDouble:
            return *d->doubleVariable;
        default:
            return *d->uintVariable;
        }
    }
};

// The list is built once per test. A failing ASSERT in SetUp stops that test before its body runs.
class BuiltCatalogue : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(synth.buildControlList()); }
    CatalogueSynth synth;
};

// Returns the one pointer that dataType selects, or nullptr for an unknown type. Comparing it with
// memberAddress proves the descriptor points at the very member its row names.
const void* boundPointer(const CControlDescriptor& d)
{
    switch (d.dataType)
    {
    case zarn::kControlInt:
        return d.intVariable;
    case zarn::kControlFloat:
        return d.floatVariable;
    case zarn::kControlDouble:
        return d.doubleVariable;
    case zarn::kControlUint:
        return d.uintVariable;
    default:
        return nullptr;
    }
}

// The row's pointers-to-member are tried in the order int, float, double. The unsigned one is used
// unchecked when the first three are null.
const void* memberAddress(const zarn::SynthControlRow& row, zarn::CSynthControls& v)
{
    const zarn::SynthControlBinding& b = row.binding;
    if (b.intMember)
        return &(v.*b.intMember);
    if (b.floatMember)
        return &(v.*b.floatMember);
    if (b.doubleMember)
        return &(v.*b.doubleMember);
    return &(v.*b.uintMember);
}

} // namespace

// Rows and descriptors are walked by the same index, so the list order must follow the row order
// exactly.
TEST_F(BuiltCatalogue, EveryDescriptorCarriesItsRowAndTheSharedValues)
{
    const auto rows = zarn::synthControlRows();
    ASSERT_EQ(synth.controls.count(), 130);
    for (int32_t i = 0; i < 130; ++i)
    {
        SCOPED_TRACE(rows[i].variableName);
        const zarn::SynthControlRow& row = rows[i];
        const CControlDescriptor& d = *synth.controls.getAt(i);
        EXPECT_EQ(d.controlType, 100);
        EXPECT_EQ(d.controlId, row.controlId);
        EXPECT_EQ(d.minValue, static_cast<float>(row.minimum));
        EXPECT_EQ(d.maxValue, static_cast<float>(row.maximum));
        EXPECT_EQ(d.dataType, row.dataType);

        // All four initial values are floats. Only the slot chosen by dataType carries the row
        // default, and it is the only one with a non-null variable pointer; the other three hold
        // zero.
        const float initials[4] = {d.initialIntValue, d.initialFloatValue, d.initialDoubleValue,
                                   d.initialUintValue};
        const void* pointers[4] = {d.intVariable, d.floatVariable, d.doubleVariable, d.uintVariable};
        for (int type = 0; type < 4; ++type)
        {
            const bool own = type == d.dataType;
            EXPECT_EQ(initials[type], own ? static_cast<float>(row.defaultValue) : 0.0f);
            EXPECT_EQ(pointers[type] != nullptr, own);
        }
        EXPECT_EQ(boundPointer(d), memberAddress(row, synth));

        // Texts equal the row's and live in the node's own buffers.
        EXPECT_STREQ(d.name, row.displayName);
        EXPECT_STREQ(d.units, row.units);
        EXPECT_STREQ(d.variableName, row.variableName);
        EXPECT_STREQ(d.enumList, row.items);
        // These compare addresses, not text. The descriptor's strings must sit in its own buffers
        // rather than pointing at the row's literals.
        EXPECT_EQ(d.name, d.nameBuffer);
        EXPECT_EQ(d.units, d.unitsBuffer);
        EXPECT_EQ(d.variableName, d.variableNameBuffer);
        EXPECT_EQ(d.enumList, d.enumListBuffer);
        EXPECT_STREQ(d.extraText, "");

        EXPECT_EQ(d.logTaper, row.taper == zarn::ControlTaper::kLog);
        EXPECT_EQ(d.voltOctaveTaper, row.taper == zarn::ControlTaper::kVoltOctave);
        EXPECT_FALSE(d.midiLearn);
        EXPECT_EQ(d.midiStatus, 176);
        EXPECT_EQ(d.midiControllerNumber, 3);
        EXPECT_EQ(d.midiChannel, 0);
        EXPECT_EQ(d.reservedMidiValues[0], -1);
        EXPECT_EQ(d.reservedMidiValues[1], -1);
        // Of the 32 GUI flags, only index 27 is set, to 1.
        for (int flag = 0; flag < 32; ++flag)
            EXPECT_EQ(d.guiFlags[flag], flag == 27 ? 1 : 0) << "flag " << flag;

        // Slot 0 keeps the row default at full double precision; slots 1 to 15 stay zero.
        EXPECT_EQ(d.presetValues[0], row.defaultValue);
        for (int slot = 1; slot < 16; ++slot)
            EXPECT_EQ(d.presetValues[slot], 0.0);

        // Meter fields keep the record's defaults.
        EXPECT_EQ(d.meterDetectorMode, 2);
        EXPECT_EQ(d.meterVariable, nullptr);
        EXPECT_FALSE(d.logMeter);
        EXPECT_EQ(d.meterAttackMs, 10.0f);
        EXPECT_EQ(d.meterReleaseMs, 500.0f);
        EXPECT_EQ(d.trailingWord, 0u);
    }
}

TEST_F(BuiltCatalogue, GuiIndexPairsStartAtControlIdHundred)
{
    struct Case
    {
        int index;
        int first;
        int second;
    };
    // Indices 0 to 33 have no pair. From index 34 the first entry is 1 and the second is index
    // minus 34, so index 129 gives (1, 95).
    const Case cases[] = {{0, 0, 0},  {33, 0, 0},   {34, 1, 0},   {42, 1, 8},
                          {43, 1, 9}, {114, 1, 80}, {115, 1, 81}, {129, 1, 95}};
    for (const Case& c : cases)
    {
        const CControlDescriptor& d = *synth.controls.getAt(c.index);
        EXPECT_EQ(d.guiBinding[0], c.first) << c.index;
        EXPECT_EQ(d.guiBinding[1], c.second) << c.index;
    }
    // Indices 34 through 129 inclusive make 96 paired descriptors. Every entry from 2 to 63 stays
    // zero.
    int paired = 0;
    for (int32_t i = 0; i < synth.controls.count(); ++i)
    {
        const CControlDescriptor& d = *synth.controls.getAt(i);
        paired += d.guiBinding[0] == 1;
        for (int k = 2; k < 64; ++k)
            EXPECT_EQ(d.guiBinding[k], 0);
    }
    EXPECT_EQ(paired, 96);
}

TEST_F(BuiltCatalogue, DefaultsKeepDoublePrecisionWhileRecordsHoldFloats)
{
    // Index 5 shows the split. The variable and presetValues[0] keep the double 0.001, while
    // initialDoubleValue and minValue hold float(0.001) and widen back to 0.0010000000474974513.
    // Index 6's minimum widens to the float nearest 0.01.
    const CControlDescriptor& attack = *synth.controls.getAt(5);
    EXPECT_STREQ(attack.name, "Attack");
    EXPECT_EQ(synth.ampEnvAtt, 0.001);
    EXPECT_EQ(attack.presetValues[0], 0.001);
    EXPECT_EQ(static_cast<double>(attack.initialDoubleValue), 0.0010000000474974513);
    EXPECT_EQ(static_cast<double>(attack.minValue), 0.0010000000474974513);
    EXPECT_EQ(static_cast<double>(synth.controls.getAt(6)->minValue), 0.009999999776482582);
}

TEST_F(BuiltCatalogue, TailSetsTheFrameworkFields)
{
    EXPECT_STREQ(synth.assignButtonLabels[0], "B1");
    EXPECT_STREQ(synth.assignButtonLabels[1], "B2");
    EXPECT_STREQ(synth.assignButtonLabels[2], "B3");
    EXPECT_EQ(synth.labelValues[0], -1);
    EXPECT_EQ(synth.labelValues[1], -1);
    EXPECT_TRUE(synth.hasEditor);
    EXPECT_EQ(synth.editorValues[0], -1);
    EXPECT_EQ(synth.editorTable[0], 0);
    EXPECT_EQ(synth.editorSize[0], 6628);
    EXPECT_EQ(synth.editorSize[1], 422);
    EXPECT_EQ(synth.knobMode, 2);
    EXPECT_EQ(synth.guiRefreshRequested.load(), 0);
    EXPECT_EQ(synth.wantsAuxInput, 0);
    EXPECT_EQ(synth.latencySamples, 0.0f);
    for (const char* text : synth.spareTexts)
        EXPECT_STREQ(text, "");

    struct Joystick
    {
        const CControlDescriptor* record;
        const char* name;
        int controller;
    };
    // Both joystick records keep controlId 0 and differ only in name and controller number, 16 for
    // X and 17 for Y.
    for (const Joystick& j : {Joystick{&synth.joystickXControl, "MIDI JS X", 16},
                              Joystick{&synth.joystickYControl, "MIDI JS Y", 17}})
    {
        EXPECT_STREQ(j.record->name, j.name);
        EXPECT_EQ(j.record->controlId, 0);
        EXPECT_FALSE(j.record->midiLearn);
        EXPECT_EQ(j.record->midiStatus, 176);
        EXPECT_EQ(j.record->midiControllerNumber, j.controller);
        EXPECT_EQ(j.record->midiChannel, 0);
    }

    EXPECT_STREQ(synth.presetNames[0], "Factory Preset");
    // Slot 0's name is checked above. Every other slot needs a non-null empty name, and every slot
    // a non-null value array with kPresetArrayLength zeros.
    for (int slot = 0; slot < CPlugIn::kPresetSlots; ++slot)
    {
        if (slot > 0)
        {
            ASSERT_NE(synth.presetNames[slot], nullptr);
            EXPECT_STREQ(synth.presetNames[slot], "") << slot;
        }
        ASSERT_NE(synth.valueArrays[slot], nullptr) << slot;
        for (int k = 0; k < zarn::kPresetArrayLength; ++k)
            EXPECT_EQ(synth.valueArrays[slot][k], 0.0f);
    }
}

// A list that already holds a descriptor makes the build return true without touching anything.
// Variables keep their preset values, and the tail fields keep their construction state: hasEditor
// false, null preset name and array.
TEST(SynthCatalogueGuard, AFilledListLeavesVariablesListAndTailAlone)
{
    CatalogueSynth synth;
    CControlDescriptor existing;
    existing.controlId = 7;
    synth.controls.append(existing);
    synth.masterVoldB = 3.0;
    synth.osc1TypeEnum = 4;
    synth.assignButtonLabels[0] = "";

    EXPECT_TRUE(synth.buildControlList());
    EXPECT_EQ(synth.controls.count(), 1);
    EXPECT_EQ(synth.controls.getAt(0)->controlId, 7);
    EXPECT_EQ(synth.masterVoldB, 3.0);
    EXPECT_EQ(synth.osc1TypeEnum, 4u);
    EXPECT_STREQ(synth.assignButtonLabels[0], "");
    EXPECT_FALSE(synth.hasEditor);
    EXPECT_EQ(synth.presetNames[0], nullptr);
    EXPECT_EQ(synth.valueArrays[0], nullptr);
}

// The second build runs after the startup settings. It must neither reset LFO1RateSyncedControl to
// its row default nor reallocate slot 0's value array.
TEST(SynthCatalogueGuard, ASecondBuildChangesNothing)
{
    CatalogueSynth synth;
    ASSERT_TRUE(synth.buildControlList());
    synth.applyStartupSettings();
    float* firstArray = synth.valueArrays[0];
    EXPECT_TRUE(synth.buildControlList());
    EXPECT_EQ(synth.controls.count(), 130);
    EXPECT_EQ(synth.LFO1RateSyncedControl, 10);
    EXPECT_EQ(synth.valueArrays[0], firstArray);
}

TEST(SynthCatalogueBuild, StoresEveryDefaultOverPreviousValues)
{
    CatalogueSynth synth;
    synth.masterVoldB = 0.0;
    synth.osc1TypeEnum = 3;
    synth.a = 0.25f;
    synth.osc1Mod2Amount = 12;
    ASSERT_TRUE(synth.buildControlList());
    EXPECT_EQ(synth.masterVoldB, -9.0);
    EXPECT_EQ(synth.osc1TypeEnum, 1u);
    EXPECT_EQ(synth.a, 1.0f);
    EXPECT_EQ(synth.osc1Mod2Amount, 1);
}

// The start-up values, the records' defaults and the factory preset are one set.
TEST_F(BuiltCatalogue, FactoryPresetRecallRestoresTheCatalogueDefaults)
{
    // After the startup settings, every one of the 130 bound variables must equal its factory
    // preset exactly, before any recall.
    synth.applyStartupSettings();
    for (int32_t i = 0; i < 130; ++i)
        EXPECT_EQ(synth.valueAt(i), synth.controls.getAt(i)->presetValues[0])
            << synth.controls.getAt(i)->name;

    synth.changedIds.clear();
    synth.recallPreset(0);
    // Recall calls setNormalizedControlValue once per control in list order, so the callback
    // entries must match each descriptor's controlId position by position.
    ASSERT_EQ(synth.changedIds.size(), 130u);
    for (int32_t i = 0; i < 130; ++i)
    {
        const CControlDescriptor& d = *synth.controls.getAt(i);
        EXPECT_EQ(synth.changedIds[i], d.controlId);
        // Float and double controls pass through a float fraction, so the tolerance scales with
        // their span: 1e-5 of a 0..100 range is 0.001. Whole-number controls must come back exact.
        if (d.dataType == zarn::kControlDouble || d.dataType == zarn::kControlFloat)
            EXPECT_NEAR(synth.valueAt(i), d.presetValues[0], 1e-5 * (d.maxValue - d.minValue)) << d.name;
        else
            EXPECT_EQ(synth.valueAt(i), d.presetValues[0]) << d.name;
    }
    EXPECT_EQ(synth.osc1TypeEnum, 1u);
    EXPECT_EQ(synth.fil2AmpEnum, 1u);
    EXPECT_EQ(synth.LFO1RateSyncedControl, 10);
    EXPECT_EQ(synth.delayTimeSyncedControl, 6);
    EXPECT_EQ(synth.masterVoldB, -9.0);
    EXPECT_EQ(synth.osc1GrainLength, 50.0);
}

// Host values for whole-number controls must land on the item they name, although the
// single-precision range mapping can fall just short of it.
TEST_F(BuiltCatalogue, EveryItemOfEveryWholeNumberControlSurvivesTheHostMapping)
{
    for (int32_t i = 0; i < 130; ++i)
    {
        const CControlDescriptor& d = *synth.controls.getAt(i);
        if (d.dataType != zarn::kControlInt && d.dataType != zarn::kControlUint)
            continue;
        // The float fraction k/steps times the span can land just under min + k. For example, 3/37
        // may map to 2.9999…, yet the stored value must still be item k, not k - 1.
        const int steps = static_cast<int>(d.maxValue - d.minValue);
        for (int k = 0; k <= steps; ++k)
        {
            synth.setNormalizedControlValue(i, static_cast<float>(k) / static_cast<float>(steps));
            EXPECT_EQ(synth.valueAt(i), d.minValue + k) << d.name << " item " << k;
        }
    }
}

TEST_F(BuiltCatalogue, ReplacerItemsAndSyncedDivisionsStoreTheirIndex)
{
    // Dividing by 37 means the replacer spans 0..37. Items 3, 6, 12 and 24 must store exactly that
    // index.
    const int32_t replacer = 128;
    ASSERT_STREQ(synth.controls.getAt(replacer)->name, "osc1WaveEnumReplacer");
    for (int item : {3, 6, 12, 24})
    {
        synth.setNormalizedControlValue(replacer, static_cast<float>(item) / 37.0f);
        EXPECT_EQ(synth.osc1WaveEnumReplacer, static_cast<uint32_t>(item));
    }

    // Away from an integer the value still truncates: 0.99 of 0..17 is 16.83.
    const int32_t lfo1Synced = 114;
    synth.setNormalizedControlValue(lfo1Synced, 0.99f);
    EXPECT_EQ(synth.LFO1RateSyncedControl, 16);
    synth.setNormalizedControlValue(lfo1Synced, 1.0f);
    EXPECT_EQ(synth.LFO1RateSyncedControl, 17);
    // Index 114 reports control ID 180, so list index and control ID differ.
    EXPECT_EQ(synth.changedIds.back(), 180);
}

TEST_F(BuiltCatalogue, HostStateSizeFollowsTheDataTypes)
{
    // Each double control adds 8 bytes and every other control 4; the header adds 8 and the bypass
    // 2. The 57 doubles and 73 others make 130 controls and 8 + 456 + 292 + 2 = 758 bytes.
    size_t bytes = sizeof(uint64_t); // header
    for (int32_t i = 0; i < synth.controls.count(); ++i)
        bytes += synth.controls.getAt(i)->dataType == zarn::kControlDouble ? sizeof(double) : sizeof(int32_t);
    bytes += sizeof(int16_t); // bypass
    EXPECT_EQ(bytes, 8u + 57u * 8u + 73u * 4u + 2u);
}

TEST(SynthCatalogueDescriptor, ACopyOwnsItsTextsAndSharesTheBoundVariable)
{
    zarn::CSynthControls vars;
    // Row 23 is the "Delay HP" control in hertz, bound to delayHPCutoff.
    const zarn::SynthControlRow& row = zarn::synthControlRows()[23];
    const CControlDescriptor d = zarn::makeSynthControlDescriptor(row, vars);
    // The copy's units must point into its own unitsBuffer, not the source's, while doubleVariable
    // still addresses the member in vars.
    CControlDescriptor copy(d);
    EXPECT_EQ(copy.units, copy.unitsBuffer);
    EXPECT_STREQ(copy.units, zarn::controltext::kUnitsHertz);
    EXPECT_STREQ(copy.name, "Delay HP");
    EXPECT_EQ(copy.doubleVariable, &vars.delayHPCutoff);
}
