// The catalogue rows themselves: numbering, counts, texts, ranges and bindings.

#include "catalogue/ControlTexts.h"
#include "catalogue/SynthCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

// Counts comma-separated items as one more than the number of commas. "a,b,c" gives 3, and a text
// with no comma, even an empty one, gives 1.
int itemCount(const char* items)
{
    int n = 1;
    for (const char* c = items; *c; ++c)
        n += *c == ',';
    return n;
}

// Returns the bound member's address as a char pointer, so members of different types can be
// ordered against each other. The four member pointers are tried in turn (int, float, double,
// uint) and the first non-null one wins. A row with no binding gives null.
const char* boundAddress(const zarn::SynthControlRow& row, const zarn::CSynthControls& v)
{
    const zarn::SynthControlBinding& b = row.binding;
    if (b.intMember)
        return reinterpret_cast<const char*>(&(v.*b.intMember));
    if (b.floatMember)
        return reinterpret_cast<const char*>(&(v.*b.floatMember));
    if (b.doubleMember)
        return reinterpret_cast<const char*>(&(v.*b.doubleMember));
    if (b.uintMember)
        return reinterpret_cast<const char*>(&(v.*b.uintMember));
    return nullptr;
}

// Reads the bound member widened to double, trying the pointers in the same order as boundAddress.
// It is only called after the binding test has asserted that exactly one member is set, so the
// final read is reached only for uint rows.
double boundValue(const zarn::SynthControlRow& row, const zarn::CSynthControls& v)
{
    const zarn::SynthControlBinding& b = row.binding;
    if (b.intMember)
        return v.*b.intMember;
    if (b.floatMember)
        return v.*b.floatMember;
    if (b.doubleMember)
        return v.*b.doubleMember;
    return v.*b.uintMember;
}

// Rebuilds a control id from the row index in four bands: 0 maps to 0, 1–2 to 3–4, 3–10 to 8–15,
// 11–33 to 17–39, and 34 onward to 100 and up. For example, index 129 gives 195. The ids 1, 2,
// 5–7, 16 and 40–99 therefore never appear.
int expectedId(int index)
{
    if (index == 0)
        return 0;
    if (index <= 2)
        return index + 2;
    if (index <= 10)
        return index + 5;
    if (index <= 33)
        return index + 6;
    return index + 66;
}

// Linear search by exact name. It returns the first matching index, or -1 when no row has that
// variable name.
int rowIndexOf(const char* variableName)
{
    const auto rows = zarn::synthControlRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (std::strcmp(rows[i].variableName, variableName) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace

// Every row's id must match expectedId, and all 130 ids must be distinct. The spot checks sit on
// the band edges: index 33 is the last low id and index 34 jumps to 100.
TEST(SynthControlTable, IdsFollowTheIndexRuleAndSkipTheGaps)
{
    const auto rows = zarn::synthControlRows();
    ASSERT_EQ(rows.size(), 130u);
    std::set<int> ids;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ(rows[i].controlId, expectedId(static_cast<int>(i))) << "index " << i;
        ids.insert(rows[i].controlId);
    }
    // The set holds only distinct ids, so a size of 130 rules out duplicates.
    EXPECT_EQ(ids.size(), 130u);
    // Samples taken from each skipped range of expectedId.
    for (int gap : {1, 2, 5, 6, 7, 16, 40, 50, 51, 52, 99})
        EXPECT_EQ(ids.count(gap), 0u) << gap;
    EXPECT_EQ(rows[33].controlId, 39);
    EXPECT_EQ(rows[34].controlId, 100);
    EXPECT_EQ(rows[129].controlId, 195);
}

// Tallies each row field. The per-field totals each sum to 130: 57+55+17+1, 113+15+2 and
// 115+8+5+1+1.
TEST(SynthControlTable, CountsByTypeTaperUnitsAndItems)
{
    std::map<int, int> types;
    std::map<zarn::ControlTaper, int> tapers;
    std::map<std::string, int> units;
    // Keyed by std::string, so rows holding equal texts at different addresses are counted
    // together.
    std::map<std::string, int> items;
    for (const zarn::SynthControlRow& row : zarn::synthControlRows())
    {
        ++types[row.dataType];
        ++tapers[row.taper];
        ++units[row.units];
        ++items[row.items];
    }
    EXPECT_EQ(types[zarn::kControlDouble], 57);
    EXPECT_EQ(types[zarn::kControlUint], 55);
    EXPECT_EQ(types[zarn::kControlInt], 17);
    EXPECT_EQ(types[zarn::kControlFloat], 1);
    EXPECT_EQ(tapers[zarn::ControlTaper::kLinear], 113);
    EXPECT_EQ(tapers[zarn::ControlTaper::kVoltOctave], 15);
    EXPECT_EQ(tapers[zarn::ControlTaper::kLog], 2);
    EXPECT_EQ(units[zarn::controltext::kUnitsUnits], 115);
    EXPECT_EQ(units[zarn::controltext::kUnitsSeconds], 8);
    EXPECT_EQ(units[zarn::controltext::kUnitsHertz], 5);
    EXPECT_EQ(units[zarn::controltext::kUnitsDecibels], 1);
    EXPECT_EQ(units[zarn::controltext::kUnitsBlank], 1);
    // Thirteen distinct item texts in all. The none text and the off/on text account for 97 of the
    // rows.
    EXPECT_EQ(items.size(), 13u);
    EXPECT_EQ(items[zarn::controltext::kItemsNone], 72);
    EXPECT_EQ(items[zarn::controltext::kItemsOffOn], 25);
}

// Each units text is its word followed by spaces up to exactly 64 characters.
TEST(SynthControlTable, UnitsTextsAreSixtyFourCharactersOfWordAndSpaces)
{
    struct Case
    {
        const char* text;
        const char* word;
    };
    const Case cases[] = {
        {zarn::controltext::kUnitsUnits, "Units"}, {zarn::controltext::kUnitsSeconds, "s"},
        {zarn::controltext::kUnitsHertz, "Hz"},    {zarn::controltext::kUnitsDecibels, "dB"},
        {zarn::controltext::kUnitsBlank, ""},
    };
    for (const Case& c : cases)
    {
        const std::string text = c.text;
        ASSERT_EQ(text.size(), 64u) << c.word;
        EXPECT_EQ(text.substr(0, std::strlen(c.word)), c.word);
        // Searching from just past the word must find nothing but spaces. For the blank case the
        // word is empty, so all 64 characters must be spaces.
        EXPECT_EQ(text.find_first_not_of(' ', std::strlen(c.word)), std::string::npos) << c.word;
    }
    EXPECT_EQ(zarn::synthControlRows()[118].units, zarn::controltext::kUnitsDecibels);
    EXPECT_EQ(zarn::synthControlRows()[119].units, zarn::controltext::kUnitsBlank);
}

// A uint row is an enumeration: its range runs from 0 to its item count minus 1, and its taper is
// linear. Among non-uint rows, a text other than the none text appears exactly on the int rows
// with ids 180, 181 and 193, and on no other row.
TEST(SynthControlTable, EnumRangesSpanTheirItemsAndOtherRowsCarryTheNeutralText)
{
    size_t longest = 0;
    for (const zarn::SynthControlRow& row : zarn::synthControlRows())
    {
        longest = std::max(longest, std::strlen(row.items));
        if (row.dataType == zarn::kControlUint)
        {
            EXPECT_EQ(row.minimum, 0.0) << row.variableName;
            EXPECT_EQ(row.maximum, itemCount(row.items) - 1) << row.variableName;
            EXPECT_EQ(row.taper, zarn::ControlTaper::kLinear) << row.variableName;
        }
        else
        {
            const bool synced = std::strcmp(row.items, zarn::controltext::kItemsNone) != 0;
            EXPECT_EQ(synced, row.dataType == zarn::kControlInt &&
                                  (row.controlId == 180 || row.controlId == 181 || row.controlId == 193))
                << row.variableName;
        }
        // Every row's default must lie within its own minimum and maximum.
        EXPECT_LE(row.minimum, row.defaultValue) << row.variableName;
        EXPECT_GE(row.maximum, row.defaultValue) << row.variableName;
        if (row.taper == zarn::ControlTaper::kVoltOctave)
        {
            // A volt/octave row needs a positive minimum, because its position is taken from
            // log2(value / minimum).
            EXPECT_GT(row.minimum, 0.0) << row.variableName;
        }
    }
    EXPECT_EQ(longest, 282u);
    // Row 49 has 35 items and row 128 has 38, so by the uint rule above row 128's maximum is 37.
    // Row 84's maximum of 27 implies 28 items.
    EXPECT_EQ(itemCount(zarn::synthControlRows()[49].items), 35);
    EXPECT_EQ(itemCount(zarn::synthControlRows()[128].items), 38);
    EXPECT_EQ(zarn::synthControlRows()[84].maximum, 27.0);
    EXPECT_EQ(zarn::synthControlRows()[128].maximum, 37.0);
}

// Each row's binding must name exactly one member, that member must match the row's data type, and
// the bound members must follow each other in memory in row order.
TEST(SynthControlTable, EachRowBindsOneMemberOfItsTypeInDeclarationOrder)
{
    zarn::CSynthControls vars;
    // Starts at 0, so the first row's address always passes.
    uintptr_t previous = 0;
    for (const zarn::SynthControlRow& row : zarn::synthControlRows())
    {
        const zarn::SynthControlBinding& b = row.binding;
        // Each non-null member pointer adds 1, so the sum counts how many members are bound.
        const int bound = (b.intMember != nullptr) + (b.floatMember != nullptr) +
                          (b.doubleMember != nullptr) + (b.uintMember != nullptr);
        ASSERT_EQ(bound, 1) << row.variableName;
        switch (row.dataType)
        {
        case zarn::kControlInt:
            EXPECT_TRUE(b.intMember) << row.variableName;
            break;
        case zarn::kControlFloat:
            EXPECT_TRUE(b.floatMember) << row.variableName;
            break;
        case zarn::kControlDouble:
            EXPECT_TRUE(b.doubleMember) << row.variableName;
            break;
        case zarn::kControlUint:
            EXPECT_TRUE(b.uintMember) << row.variableName;
            break;
        default:
            ADD_FAILURE() << row.variableName;
        }
        const uintptr_t address = reinterpret_cast<uintptr_t>(boundAddress(row, vars));
        // All members lie in one CSynthControls object, so strictly rising addresses mean the rows
        // list the members in declaration order, whatever their types.
        EXPECT_LT(previous, address) << row.variableName << " is out of catalogue order";
        previous = address;
        // The struct's own initialisers agree with the catalogue's defaults.
        EXPECT_EQ(boundValue(row, vars), row.defaultValue) << row.variableName;
    }
}

// Names are compared byte for byte, so any respelling of these stored texts fails the test.
// Variable names must also be unique across all 130 rows.
TEST(SynthControlTable, NamesKeepTheProductsOwnSpellings)
{
    struct Case
    {
        int index;
        const char* variable;
        const char* display;
    };
    const Case cases[] = {
        {0, "a", "VOLUME"},
        {24, "chorusDelay", "Chous Delay"},
        {34, "TESTTESTTEST", "TEST"},
        {54, "osc1Fil1Enum", "osc1fil1Enum"},
        {92, "osc1OperationEnum", "osc1OperationEum"},
        {93, "osc2TypeEnum", "Osc 2 Type Enum"},
        {101, "osc1ModBipolAmount", "Osc1 Mod BIPOL"},
        {104, "portamento", "Portamento"},
        {119, "osc1GrainLength", "osc1GrainLenth"},
        {129, "initPatchTest", "InitPatchTest"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(zarn::synthControlRows()[c.index].variableName, c.variable);
        EXPECT_STREQ(zarn::synthControlRows()[c.index].displayName, c.display);
    }
    std::set<std::string> variables;
    for (const zarn::SynthControlRow& row : zarn::synthControlRows())
        variables.insert(row.variableName);
    EXPECT_EQ(variables.size(), 130u);
}

// Default positions the host shows, through each row's taper.
TEST(SynthControlTable, DefaultNormalizedValuesFollowTheTapers)
{
    // Maps a default to the 0..1 position for its taper. Linear uses (default - min) / span. Log
    // takes that same fraction t and returns (10^t - 1) / 9, so t = 0.5 gives about 0.240.
    // Volt/octave counts octaves above the minimum over the total: with a 20..20480 range (10
    // octaves), a default of 640 gives 5/10 = 0.5.
    const auto normalizedDefault = [](const zarn::SynthControlRow& row) {
        const double span = row.maximum - row.minimum;
        switch (row.taper)
        {
        case zarn::ControlTaper::kLog:
            return (std::pow(10.0, (row.defaultValue - row.minimum) / span) - 1.0) / 9.0;
        case zarn::ControlTaper::kVoltOctave:
            return std::log2(row.defaultValue / row.minimum) / std::log2(row.maximum / row.minimum);
        default:
            return (row.defaultValue - row.minimum) / span;
        }
    };
    struct Case
    {
        const char* variable;
        double normalized;
        double tolerance;
    };
    // Cases whose position follows exactly from the range use a tight tolerance. Cases whose
    // expected value is rounded to three places use 1e-3, or 5e-3 for filEnvDec.
    const Case cases[] = {
        {"a", 1.0, 1e-12},
        {"ampEnvAtt", 0.0, 1e-12},
        {"ampEnvRel", 1.0 / 3.0, 1e-9},
        {"ampEnvDec", 0.593, 1e-3},
        {"ampEnvSus", 0.767, 1e-3},
        {"fil1CutoffControl", 0.575, 1e-3},
        {"osc2Cents", 0.5, 1e-12},
        {"ampPan", 0.5, 1e-12},
        {"filEnvRel", 1.0 / 3.0, 1e-9},
        {"filEnvDec", 0.69, 5e-3},
        {"chorusRate", 0.198, 1e-3},
        {"fil1EnvAmount", 0.5, 1e-12},
        {"TESTTESTTEST", 0.683, 1e-3},
        {"fil2CutoffControl", 0.575, 1e-3},
        {"LFO1RateControl", 0.435, 1e-3},
        {"LFO2RateControl", 0.435, 1e-3},
        {"portamento", 0.0, 1e-12},
        {"masterVoldB", 51.0 / 72.0, 1e-12},
    };
    for (const Case& c : cases)
    {
        // Rows are looked up by name rather than index, so these cases do not depend on row order.
        // The ASSERT stops the case when a name is absent, before -1 could be used as an index.
        const int index = rowIndexOf(c.variable);
        ASSERT_GE(index, 0) << c.variable;
        EXPECT_NEAR(normalizedDefault(zarn::synthControlRows()[index]), c.normalized, c.tolerance)
            << c.variable;
    }
}
