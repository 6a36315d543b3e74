// The control catalogue as a host sees it: the 130 control parameters, the
// pseudo-parameters, the units with the preset list, and the host state they imply.
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/module/ControlCatalogue.h"
#include "tests/module/ModuleFixture.h"
#include "tools/hostlib/Renderer.h"
#include "vst3/IUnitInfo.h"

namespace zarn::host::test {
namespace {

// Serves two roles: the ID of the "Factory Presets" pseudo-parameter and the program list ID that
// the units report. The unit tests cast it to ProgramListID so one constant covers both.
constexpr ParamID kPresetList = 0x70727374; // 'prst'

// Builds the units text the controller is expected to report: the word padded with spaces to
// exactly 64 characters. For example, "Hz" is followed by 62 spaces. A word longer than 64
// characters would be cut to 64.
std::string paddedUnits(const char* word)
{
    std::string units = word;
    units.resize(64, ' ');
    return units;
}

// The normalized value a host shows as the control's default, from the taper's law.
double expectedDefault(const ControlRow& row)
{
    // Each bound passes through float first. The expected default is therefore built from the
    // single-precision rounding of min, max and default, not from the double row values.
    const double min = static_cast<float>(row.min), max = static_cast<float>(row.max);
    const double def = static_cast<float>(row.def);
    // Lists ignore their row's taper and always take the linear law, so an enumeration's default
    // maps to its item's position.
    switch (row.type == Type::kEnum ? Taper::kLinear : row.taper)
    {
    case Taper::kLog:
        // This inverts the log taper. A default at the range's midpoint gives (10^0.5 - 1) / 9 ≈
        // 0.2403. A default at min gives 0, and one at max gives 1.
        return (std::pow(10.0, (def - min) / (max - min)) - 1.0) / 9.0;
    case Taper::kVoltOctave:
        // This needs min and default above zero. With the 20..18000 range implied by the cut cases
        // below (max/min = 900), a default of 600 gives log2(30) / log2(900) = 0.5.
        return std::log2(def / min) / std::log2(max / min);
    case Taper::kLinear:
        break;
    }
    // Example: a default of 0 on a -1..1 range gives 0.5.
    return (def - min) / (max - min); // lists included: a list defaults to its default item
}

// Indexes every parameter the controller reports by its ID. Entries whose getParameterInfo fails
// are dropped, and a repeated ID keeps only the last info. The size check in
// PseudoParametersFollowTheControls therefore catches both failures and duplicates.
std::map<ParamID, ParameterInfo> infoById(IEditController* controller)
{
    std::map<ParamID, ParameterInfo> infos;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) == kResultOk)
            infos[info.id] = info;
    }
    return infos;
}

// A failed save is recorded as a non-fatal failure, and whatever state came back is still decoded
// with the catalogue's control types.
std::vector<double> savedValues(PluginInstance& instance)
{
    std::vector<uint8_t> state;
    EXPECT_TRUE(instance.saveState(state));
    return stateValues(state, controlTypes());
}

// Renders one short block so that queued host edits reach the plug-in.
void deliver(PluginInstance& instance)
{
    // No events are sent; the 32-frame block plus 32-frame tail is only there to run the processor
    // once over the queued edits.
    RenderOptions options;
    options.blockSize = 32;
    options.tailFrames = 32;
    render(instance, {}, options);
}

using CatalogueTest = ModuleFixture;

TEST_F(CatalogueTest, ControlParametersCarryTitlesUnitsStepsAndDefaults)
{
    auto instance = newInstance();
    ASSERT_TRUE(instance);
    IEditController* controller = instance->controller();
    // Each row's index doubles as its parameter index and its expected ParamID, so the catalogue
    // order must match the controller's order.
    for (const ControlRow& row : controlRows())
    {
        SCOPED_TRACE(row.title);
        ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(row.index, info), kResultOk);
        EXPECT_EQ(info.id, static_cast<ParamID>(row.index));
        EXPECT_EQ(ascii(info.title), row.title);
        EXPECT_EQ(info.unitId, 0);
        if (row.type == Type::kEnum)
        {
            EXPECT_EQ(ascii(info.units), "");
            // A list of n items has n - 1 steps. For example, nine filter types give a stepCount
            // of 8.
            EXPECT_EQ(info.stepCount, static_cast<int32>(splitItems(row.items).size()) - 1);
            EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsList);
        }
        else
        {
            EXPECT_EQ(ascii(info.units), paddedUnits(row.units));
            EXPECT_EQ(info.stepCount, 0);
            EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate);
        }
        // The volt/octave law runs on a fast logarithm: close to the exact law, not equal.
        const double tolerance = row.taper == Taper::kVoltOctave ? 5e-4 : 1e-6;
        EXPECT_NEAR(info.defaultNormalizedValue, expectedDefault(row), tolerance);
        // A fresh instance has had no edits, so its current normalized value must equal the
        // default it advertises.
        EXPECT_NEAR(controller->getParamNormalized(info.id), info.defaultNormalizedValue, 1e-12);
    }
}

TEST_F(CatalogueTest, EnumerationsListTheirItemTexts)
{
    auto instance = newInstance();
    ASSERT_TRUE(instance);
    for (const ControlRow& row : controlRows())
    {
        if (row.type != Type::kEnum)
            continue;
        const std::vector<std::string> items = splitItems(row.items);
        // Plain values of a list number its items from 0, so max must be the last item's index.
        EXPECT_EQ(row.max, static_cast<double>(items.size() - 1)) << row.title;
        // listValue(k, n) is the normalized value a host would send for item k of n. Each one must
        // read back as that item's text.
        for (size_t k = 0; k < items.size(); ++k)
            EXPECT_EQ(paramString(instance->controller(), static_cast<ParamID>(row.index),
                                  listValue(static_cast<int>(k), static_cast<int>(items.size()))),
                      items[k])
                << row.title << " item " << k;
    }
}

TEST_F(CatalogueTest, NumbersShowWithoutDecimalsForIntegersAndWithTwoOtherwise)
{
    auto instance = newInstance();
    ASSERT_TRUE(instance);
    IEditController* controller = instance->controller();
    for (const ControlRow& row : controlRows())
    {
        if (row.type == Type::kEnum)
            continue;
        SCOPED_TRACE(row.title);
        const ParamID id = static_cast<ParamID>(row.index);
        const std::string atDefault = paramString(controller, id, controller->getParamNormalized(id));
        const size_t point = atDefault.find('.');
        // Integer controls must format without any decimal point. Other numbers must show exactly
        // two digits after it.
        if (row.type == Type::kInt)
        {
            EXPECT_EQ(point, std::string::npos) << atDefault;
            // The three division controls are numbers to the host, not division names.
            EXPECT_EQ(paramString(controller, id, 1.0), std::to_string(static_cast<int>(row.max)));
        }
        else
        {
            ASSERT_NE(point, std::string::npos) << atDefault;
            EXPECT_EQ(atDefault.size() - point - 1, 2u) << atDefault;
        }
        // The tolerance covers the two-decimal rounding (up to 0.005) plus a relative 0.1%. For a
        // default of 1000, the shown number may be off by up to 1.006.
        EXPECT_NEAR(std::strtod(atDefault.c_str(), nullptr), row.def, 0.006 + 1e-3 * std::fabs(row.def))
            << atDefault;
    }
}

// Each item of every enumeration, and each whole number of every int control,
// set as a host sets it, is the value the plug-in then holds (seen in its state).
TEST_F(CatalogueTest, EveryEnumItemAndIntegerStepReachesItsVariable)
{
    auto instance = activeInstance(kSampleRate, 32);
    ASSERT_TRUE(instance);
    // Working copies that every update rewrites from their enumerations.
    const std::vector<int> copies = {32, 33, 42, 46, 47};
    // Action switches: the press that turns one on leaves it off again.
    const std::vector<std::string> actions = {"randEnum",       "loadEnum",       "saveEnum",
                                              "mod1ButtonEnum", "mod2ButtonEnum", "mod3ButtonEnum",
                                              "mod4ButtonEnum", "mod5ButtonEnum"};
    for (const ControlRow& row : controlRows())
    {
        if (row.type != Type::kEnum && row.type != Type::kInt)
            continue;
        // Working copies are skipped here because every update rewrites them from their
        // enumerations, so a host edit to one never sticks.
        if (std::find(copies.begin(), copies.end(), row.index) != copies.end())
            continue;
        const bool action = std::find(actions.begin(), actions.end(), row.title) != actions.end();
        // Whole values are reached at normalized k / steps. A 0..4 control is set to 0, 0.25, 0.5,
        // 0.75 and 1, and the test expects plain values 0 to 4. An action switch instead reads min
        // after each press.
        const int steps = static_cast<int>(row.max - row.min);
        for (int k = 0; k <= steps; ++k)
        {
            instance->setParameter(static_cast<ParamID>(row.index), static_cast<double>(k) / steps);
            deliver(*instance);
            const std::vector<double> values = savedValues(*instance);
            ASSERT_EQ(values.size(), controlRows().size());
            EXPECT_EQ(values[static_cast<size_t>(row.index)], action ? row.min : row.min + k)
                << row.title << " step " << k;
        }
    }
}

TEST_F(CatalogueTest, HostValuesPassThroughEachTaper)
{
    struct Case
    {
        const char* title;
        double normalized;
        double plain;
        double tolerance;
    };
    const Case cases[] = {
        {"VOLUME", 0.5, 0.7403627, 1e-6}, // log: log10(5.5)
        {"Portamento", 0.5, 0.7403627, 1e-6},
        {"Portamento", 1.0, 1.0, 1e-6},
        {"Fil 1 Cut", 0.5, 600.0, 0.6}, // volt/octave: 20 * 900^0.5
        {"Fil 1 Cut", 0.0, 20.0, 1e-4},
        {"TEST", 0.5, 2.236, 0.005},
        {"Release", 1.0 / 3.0, 0.1, 1e-3},
        {"masterVoldB", 0.5, -24.0, 1e-5}, // linear
        {"Pan", 0.25, -0.5, 1e-6},
        {"LFO1RateSyncedControl", 0.99, 16.0, 0.0}, // int: only the very top reaches 17
        {"LFO1RateSyncedControl", 1.0, 17.0, 0.0},
        {"Osc2 Oct", 0.0, -2.0, 0.0},
    };
    auto instance = activeInstance(kSampleRate, 32);
    ASSERT_TRUE(instance);
    for (const Case& c : cases)
    {
        applySettings(*instance, {{c.title, c.normalized}});
        deliver(*instance);
        // The decoded state is indexed by catalogue row, so rowIndex(title) picks the plain value
        // saved for that control.
        const double value = savedValues(*instance)[static_cast<size_t>(rowIndex(c.title))];
        EXPECT_NEAR(value, c.plain, c.tolerance) << c.title << " at " << c.normalized;
    }
}

TEST_F(CatalogueTest, WorkingCopiesFollowTheirEnumerations)
{
    auto instance = activeInstance(kSampleRate, 32);
    ASSERT_TRUE(instance);
    // A host edit of a working copy is undone by the update it triggers.
    applySettings(*instance, {{"Filter1 Type", 5.0 / 8.0}, {"Osc1 Wave", 5.0 / 17.0}});
    deliver(*instance);
    std::vector<double> values = savedValues(*instance);
    EXPECT_EQ(values[46], 1.0); // LP24, the start-up filter 1
    EXPECT_EQ(values[32], 1.0); // the table of "Saw"

    // Item 7 of the oscillator list and item 1 drive the two table copies. The filter 2 list
    // drives its type copy, and the expected values come from those items.
    applySettings(*instance, {{"Osc2WaveEnum", listValue(7, 35)},
                              {"Osc1WaveEnum", listValue(1, 35)},
                              {"Filter 2 Type Enum", listValue(7, 9)}});
    deliver(*instance);
    values = savedValues(*instance);
    EXPECT_EQ(values[33], 34.0); // "Cello" is table 34, twice the control's own maximum
    EXPECT_EQ(values[32], 0.0);  // "Sine" is table 0
    EXPECT_EQ(values[47], 7.0);
}

TEST_F(CatalogueTest, PseudoParametersFollowTheControls)
{
    struct Case
    {
        ParamID id;
        const char* title;
        int32 flags;
        double defaultNormalized;
    };
    const Case cases[] = {
        {32771, "Alpha Wheel", ParameterInfo::kCanAutomate, 0.0},
        {32772, "LCD Value", ParameterInfo::kIsReadOnly, 0.5},
        {32773, "VectorJoystick X", ParameterInfo::kCanAutomate, 0.5},
        {32774, "VectorJoystick Y", ParameterInfo::kCanAutomate, 0.5},
        {32768, "B1", ParameterInfo::kCanAutomate, 0.0},
        {32769, "B2", ParameterInfo::kCanAutomate, 0.0},
        {32770, "B3", ParameterInfo::kCanAutomate, 0.0},
        {2056, "Bypass", ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass, 0.0},
        {2048, "PitchBend", ParameterInfo::kCanAutomate, 0.0},
        {2049, "MIDI Mod Wheel", ParameterInfo::kCanAutomate, 0.0},
        {2050, "MIDI Vol", ParameterInfo::kCanAutomate, 0.0},
        {2051, "MIDI Pan", ParameterInfo::kCanAutomate, 0.0},
        {2052, "MIDI Expression", ParameterInfo::kCanAutomate, 0.0},
        {2053, "MIDI Sustain Pedal", ParameterInfo::kCanAutomate, 0.0},
        {2054, "MIDI Channel Pressure", ParameterInfo::kCanAutomate, 0.0},
        {2055, "All Notes Off", ParameterInfo::kCanAutomate, 0.0},
        {kPresetList, "Factory Presets", ParameterInfo::kIsProgramChange | ParameterInfo::kIsList, 0.0},
    };
    auto instance = newInstance();
    ASSERT_TRUE(instance);
    const std::map<ParamID, ParameterInfo> infos = infoById(instance->controller());
    // Each control row plus each listed pseudo-parameter must be reported once, with no others.
    EXPECT_EQ(infos.size(), controlRows().size() + std::size(cases));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        auto found = infos.find(c.id);
        ASSERT_NE(found, infos.end());
        EXPECT_EQ(ascii(found->second.title), c.title);
        EXPECT_EQ(found->second.flags, c.flags);
        EXPECT_NEAR(found->second.defaultNormalizedValue, c.defaultNormalized, 1e-12);
        EXPECT_EQ(found->second.unitId, 0);
    }
    // The LCD advertises a default of 0.5, yet a new instance reads it as 1.0.
    EXPECT_EQ(instance->controller()->getParamNormalized(32772), 1.0); // a new peak reads full scale

    // The joystick records are neither parameters nor MIDI-mapped.
    EXPECT_EQ(findParameter(instance->controller(), "MIDI JS X"), kMissingParam);
    EXPECT_EQ(findParameter(instance->controller(), "MIDI JS Y"), kMissingParam);
    // Controller numbers 16 and 17 must not map to any parameter. The ID starts at 1 so the test
    // does not depend on the value mapController leaves behind.
    for (int32 controllerNumber : {16, 17})
    {
        ParamID id = 1;
        EXPECT_FALSE(instance->mapController(0, controllerNumber, id)) << controllerNumber;
    }
}

TEST_F(CatalogueTest, UnitsCarryTheOneFactoryPreset)
{
    auto instance = newInstance();
    ASSERT_TRUE(instance);
    auto units = queryTo<IUnitInfo>(instance->controller());
    ASSERT_TRUE(units);

    struct UnitCase
    {
        UnitID id;
        UnitID parent;
        const char* name;
        ProgramListID list;
    };
    // The expected pairs pin both the IDs and the names as reported. Unit 1, under parent 0, is
    // called "RootUnit", and kRootUnitId with no parent is called "PresetsUnit" and carries the
    // preset list.
    const UnitCase expected[] = {
        {1, 0, "RootUnit", kNoProgramListId},
        {kRootUnitId, kNoParentUnitId, "PresetsUnit", static_cast<ProgramListID>(kPresetList)}};
    ASSERT_EQ(units->getUnitCount(), 2);
    for (int32 i = 0; i < 2; ++i)
    {
        UnitInfo info{};
        ASSERT_EQ(units->getUnitInfo(i, info), kResultOk);
        EXPECT_EQ(info.id, expected[i].id);
        EXPECT_EQ(info.parentUnitId, expected[i].parent);
        EXPECT_EQ(ascii(info.name), expected[i].name);
        EXPECT_EQ(info.programListId, expected[i].list);
    }
    // An out-of-range index, above or below, must fail and leave the caller's struct untouched,
    // which is checked through the id of 77.
    UnitInfo untouched{};
    untouched.id = 77;
    EXPECT_NE(units->getUnitInfo(2, untouched), kResultOk);
    EXPECT_NE(units->getUnitInfo(-1, untouched), kResultOk);
    EXPECT_EQ(untouched.id, 77);

    ASSERT_EQ(units->getProgramListCount(), 1);
    ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.id, static_cast<ProgramListID>(kPresetList));
    EXPECT_EQ(ascii(list.name), "Presets");
    EXPECT_EQ(list.programCount, 1);
    EXPECT_NE(units->getProgramListInfo(1, list), kResultOk);

    // The list reports one program, yet program 7 is also expected to return the same name.
    for (int32 program : {0, 7})
    {
        String128 name{};
        ASSERT_EQ(units->getProgramName(static_cast<ProgramListID>(kPresetList), program, name), kResultOk);
        EXPECT_EQ(ascii(name), "Factory Preset") << program;
    }
    String128 name{};
    // A program list ID other than kPresetList is refused.
    EXPECT_NE(units->getProgramName(1234, 0, name), kResultOk);
    EXPECT_EQ(paramString(instance->controller(), kPresetList, 0.0), "Factory Preset");
}

// A fresh instance saves each control in its own width: the defaults, except
// the start-up settings that the synthesizer makes after its catalogue.
TEST_F(CatalogueTest, FreshStateHoldsTheDefaultsAndTheStartUpSettings)
{
    auto instance = newInstance();
    ASSERT_TRUE(instance);
    std::vector<uint8_t> state;
    ASSERT_TRUE(instance->saveState(state));
    // 758 bytes of controls and bypass (all older builds read), then 14 pseudo-parameters.
    EXPECT_EQ(state.size(), 758u + 8u + 14u * 12u);

    // These indices hold the values the synthesizer sets at start-up in place of their catalogue
    // defaults. Every other control, except the working copies, must save its row's default.
    const std::map<int, double> startUp = {{52, 1}, {54, 1},   {55, 1},   {56, 1}, {60, 1},
                                           {64, 1}, {114, 10}, {115, 10}, {127, 6}};
    const std::vector<int> copies = {32, 33, 42, 46, 47};
    const std::vector<double> values = stateValues(state, controlTypes());
    ASSERT_EQ(values.size(), controlRows().size());
    for (const ControlRow& row : controlRows())
    {
        if (std::find(copies.begin(), copies.end(), row.index) != copies.end())
            continue;
        auto override = startUp.find(row.index);
        const double expected = override != startUp.end() ? override->second : row.def;
        EXPECT_EQ(values[static_cast<size_t>(row.index)], expected) << row.title;
    }
}

// Hosts write the program parameter again after restoring a project: the one program
// is never recalled over the user's values, and the host is not called back.
TEST_F(CatalogueTest, WritingTheOnlyProgramAgainKeepsTheUsersValues)
{
    auto instance = activeInstance();
    ASSERT_TRUE(instance);
    applySettings(*instance, {{"Fil 1 Cut", 0.3}, {"Decay", 0.8}, {"Osc 1 Type Enum", listValue(3, 7)}});
    deliver(*instance);
    const std::vector<double> edited = savedValues(*instance);
    // Clearing the flags first means any restart request seen later can only come from writing the
    // program.
    instance->componentHandler().restartFlags.clear();

    // The program is written both to the controller and, through the processor's parameter queue,
    // to the processor, just as a host restoring a project would.
    ASSERT_EQ(instance->controller()->setParamNormalized(kPresetList, 0.0), kResultOk);
    instance->setParameter(kPresetList, 0.0);
    deliver(*instance);
    EXPECT_EQ(savedValues(*instance), edited);
    EXPECT_TRUE(instance->componentHandler().restartFlags.empty());

    // The values play: notes sound.
    RenderOptions options;
    // A 0.3-second tail gives the note at frame 0 time to sound, so the peak shows the kept values
    // still produce audio.
    options.tailFrames = framesAt(0.3);
    const LevelStats level = measure(render(*instance, {{0, 0x90, 60, 100}}, options));
    EXPECT_TRUE(level.finite);
    EXPECT_GT(level.peak, 0.01f);
}

} // namespace
} // namespace zarn::host::test
