// The value read-out's pure parts: the hit map, the label's place and colour, the text.

#include "synth/ValueReadout.h"
#include "catalogue/SynthCatalogue.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace zarn {} // namespace zarn
using namespace zarn;
using namespace zarn::readout;

namespace {

// Every oscillator slot and both filters at type 1, so each gated row answers; tests change one
// field from here, and SyncSwitchesPickPlainOrSyncedRows relies on this base picking the plain
// rate rows.
Switches allOn()
{
    Switches s;
    s.oscType[0] = s.oscType[1] = s.oscType[2] = 1;
    s.filterType[0] = s.filterType[1] = 1;
    return s;
}

// Rows fed by the smoothed pad position have no catalogue control, so their names are given here.
// Every other row is named by the catalogue entry at its controlId.
std::string variableOf(int row)
{
    const Row& r = rows()[row];
    if (r.source == Source::SmoothedX)
        return "smoothedX";
    if (r.source == Source::SmoothedY)
        return "smoothedY";
    return synthControlRows()[r.controlId].variableName;
}

// Rows of the table by number (1-based), the variable each reads and its anchor.
TEST(ValueReadoutHitMap, RowsReadTheirVariablesWithTheirFormats)
{
    // Row numbers here are 1-based, as in the table's comment; rows() is 0-based, hence the e.row
    // - 1 below.
    struct Expected
    {
        int row;
        const char* variable;
        Kind kind;
        const char* unit;
        double precision;
        int anchorX, anchorY;
    };
    // Precision is the reciprocal of the step a number is rounded to (dB to tenths, times to
    // thousandths, cutoffs to whole hertz). Integer and division rows carry 0. Paired plain and
    // synced rows share one anchor, e.g. 41 and 42 at 549,387.
    const Expected expected[] = {
        {1, "osc1VoldB", Kind::Number, "dB", 10, 58, 102},
        {3, "osc3VoldB", Kind::Number, "dB", 10, 598, 102},
        {4, "osc1Cents", Kind::Number, "", 100, 227, 19},
        {5, "osc1Oct", Kind::Integer, "", 0, 137, 19},
        {7, "osc2Cents", Kind::Number, "", 100, 497, 19},
        {12, "osc3Semi", Kind::Integer, "", 0, 722, 19},
        {13, "osc1ModBipolAmount", Kind::Number, "", 100, 125, 111},
        {18, "osc3ModAmount", Kind::Number, "", 100, 665, 111},
        {21, "fil1CutoffControl", Kind::Number, "Hz", 1, 152, 249},
        {22, "fil2CutoffControl", Kind::Number, "Hz", 1, 749, 229},
        {24, "fil2DrivedB", Kind::Number, "dB", 10, 633, 308},
        {26, "fil2EnvAmount", Kind::Number, "", 100, 678, 308},
        {27, "filEnvAtt", Kind::Number, "s", 1000, 245, 254},
        {29, "filEnvSus", Kind::Number, "", 1000, 325, 254},
        {34, "ampEnvRel", Kind::Number, "s", 1000, 569, 254},
        {35, "ampPan", Kind::Number, "", 100, 348, 399},
        {36, "ampGaindB", Kind::Number, "dB", 10, 405, 396},
        {37, "velocityToGaindB", Kind::Number, "dB", 100, 462, 399},
        {38, "portamento", Kind::Number, "", 100, 266, 386},
        {39, "smoothedX", Kind::Number, "", 100, 172, 488},
        {40, "smoothedY", Kind::Number, "", 100, 244, 488},
        {41, "LFO1RateControl", Kind::Number, "Hz", 100, 549, 387},
        {42, "LFO1RateSyncedControl", Kind::LfoDivision, "", 0, 549, 387},
        {44, "LFO2RateSyncedControl", Kind::LfoDivision, "", 0, 697, 388},
        {45, "chorusRate", Kind::Number, "Hz", 100, 344, 495},
        {47, "chorusDryWet", Kind::Number, "", 100, 456, 495},
        {48, "delayTime", Kind::Number, "s", 100, 542, 497},
        {49, "delayTimeSyncedControl", Kind::DelayDivision, "", 0, 542, 497},
        {50, "delayHPCutoff", Kind::Number, "Hz", 1, 588, 470},
        {52, "delayDryWet", Kind::Number, "", 100, 679, 497},
        {53, "masterVoldB", Kind::Number, "dB", 10, 759, 474},
    };
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.row);
        const Row& r = rows()[e.row - 1];
        EXPECT_EQ(variableOf(e.row - 1), e.variable);
        EXPECT_EQ(r.kind, e.kind);
        EXPECT_STREQ(r.unit, e.unit);
        EXPECT_EQ(r.precision, e.precision);
        EXPECT_EQ(r.anchorX, e.anchorX);
        EXPECT_EQ(r.anchorY, e.anchorY);
    }
}

TEST(ValueReadoutHitMap, EdgesBelongToTheBox)
{
    const Switches s = allOn();
    // master volume 729..789 x 474..534, the last row
    for (auto [x, y] : {std::pair{729, 474}, {789, 534}, {729, 534}, {789, 474}})
        EXPECT_EQ(findRow(x, y, s), 52) << x << "," << y;
    // One pixel past each edge misses, so the box is inclusive on all four sides and answers for
    // 61 x 61 points.
    for (auto [x, y] : {std::pair{728, 500}, {790, 500}, {760, 473}, {760, 535}})
        EXPECT_EQ(findRow(x, y, s), -1) << x << "," << y;
}

TEST(ValueReadoutHitMap, OutsideTheEditorNothingMatches)
{
    const Switches s = allOn();
    for (auto [x, y] :
         {std::pair{-1, 500}, {760, -1}, {-100000, -100000}, {790, 500}, {542, 538}, {810, 560}})
        EXPECT_EQ(findRow(x, y, s), -1) << x << "," << y;
    // Every row's box stays within 789 x 537, so the points above the right or bottom edge can
    // only miss.
    for (const Row& row : rows())
    {
        EXPECT_LE(row.right, 789);
        EXPECT_LE(row.bottom, 537);
    }
}

// Which rows of oscillator slot 1 answer, by its type.
TEST(ValueReadoutHitMap, OscillatorGatesByType)
{
    struct Case
    {
        uint32_t type;
        bool volume, tuning, bipolar, mod;
    };
    // Type 0 closes every row of the slot. Types 6 and 99 gate as type 1 does, so an unknown type
    // falls back to the full tuning set. Type 5 keeps volume and the bipolar amount but drops
    // tuning. Type 2 opens the bipolar row, and types 3 and 4 the plain modulation row.
    const Case cases[] = {{0, false, false, false, false}, {1, true, true, false, false},
                          {2, true, true, true, false},    {3, true, true, false, true},
                          {4, true, true, false, true},    {5, true, false, true, false},
                          {6, true, true, false, false},   {99, true, true, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        Switches s = allOn();
        s.oscType[0] = c.type;
        EXPECT_EQ(findRow(58, 120, s), c.volume ? 0 : -1);
        EXPECT_EQ(findRow(137, 30, s), c.tuning ? 4 : -1); // octave
        EXPECT_EQ(findRow(182, 30, s), c.tuning ? 5 : -1); // semitone
        EXPECT_EQ(findRow(227, 30, s), c.tuning ? 3 : -1); // cents
        // One point answers for two rows, 12 (bipolar) or 15 (modulation amount), so the type
        // alone decides which variable that box reads.
        const int modRow = findRow(125, 130, s);
        EXPECT_EQ(modRow, c.bipolar ? 12 : c.mod ? 15 : -1);
        // the other slots keep answering
        EXPECT_EQ(findRow(328, 120, s), 1);
    }
}

TEST(ValueReadoutHitMap, SlotsTwoAndThreeAreSlotOneMovedRight)
{
    for (int slot = 1; slot <= 2; ++slot)
    {
        Switches s = allOn();
        for (uint32_t type = 0; type <= 5; ++type)
        {
            s.oscType[0] = type;
            s.oscType[slot] = type;
            // The x values straddle box edges (32/33, 83/84, 245/246), so a shift that is off by
            // one pixel shows as a hit in one slot and a miss in the other.
            for (int y : {19, 54, 100, 152})
                for (int x : {32, 33, 83, 84, 120, 150, 200, 245, 246})
                {
                    const int first = findRow(x, y, s);
                    // Slot 2 starts 270 px right of slot 1 and slot 3 540 px right. Each hit must
                    // also move its anchor by the same amount and keep its kind.
                    const int moved = findRow(x + 270 * slot, y, s);
                    EXPECT_EQ(first < 0, moved < 0) << slot << " " << type << " " << x << "," << y;
                    if (first >= 0 && moved >= 0)
                    {
                        EXPECT_EQ(rows()[moved].anchorX, rows()[first].anchorX + 270 * slot);
                        EXPECT_EQ(rows()[moved].kind, rows()[first].kind);
                    }
                }
        }
    }
}

TEST(ValueReadoutHitMap, FilterGatesAndTheMovedSecondFilter)
{
    for (uint32_t type = 0; type <= 9; ++type)
    {
        Switches s = allOn();
        s.filterType[0] = s.filterType[1] = type;
        // Any filter type but 0 opens the filter rows, up to type 9. The second filter's rows sit
        // at their own points (664 against 67, 749 against 152), not at one fixed offset from the
        // first.
        const bool on = type != 0;
        EXPECT_EQ(findRow(67, 260, s), on ? 18 : -1); // resonance
        EXPECT_EQ(findRow(664, 260, s), on ? 19 : -1);
        EXPECT_EQ(findRow(152, 300, s), on ? 20 : -1); // cutoff
        EXPECT_EQ(findRow(749, 300, s), on ? 21 : -1);
        EXPECT_EQ(findRow(36, 320, s), on ? 22 : -1); // drive
        EXPECT_EQ(findRow(633, 320, s), on ? 23 : -1);
        EXPECT_EQ(findRow(81, 320, s), on ? 24 : -1); // envelope amount
        EXPECT_EQ(findRow(678, 320, s), on ? 25 : -1);
    }
}

TEST(ValueReadoutHitMap, SyncSwitchesPickPlainOrSyncedRows)
{
    Switches s = allOn();
    // With the sync switches at their start values the same points answer with the plain rate and
    // time rows 40, 42 and 47. Switching sync on moves each to the next row at the same anchor.
    EXPECT_EQ(findRow(549, 400, s), 40);
    EXPECT_EQ(findRow(697, 400, s), 42);
    EXPECT_EQ(findRow(542, 510, s), 47);
    s.lfoSync[0] = 1;
    s.lfoSync[1] = 7; // any value but 0 is on
    s.delaySync = 1;
    EXPECT_EQ(findRow(549, 400, s), 41);
    EXPECT_EQ(findRow(697, 400, s), 43);
    EXPECT_EQ(findRow(542, 510, s), 48);
}

TEST(ValueReadoutLabel, RectangleOverOrUnderTheAnchor)
{
    struct Case
    {
        int ax, ay;
        Rect rect;
    };
    // The label is 60 x 20 and centred on the anchor's x. An anchor at y 80 or below puts it
    // above, from ay - 25 to ay - 5 (474 gives 449..469). Above y 80 it goes underneath, from ay +
    // 50 to ay + 70. The pair 80 and 79 pins that switch point.
    const Case cases[] = {{759, 474, {729, 449, 789, 469}},
                          {137, 19, {107, 69, 167, 89}},
                          {100, 80, {70, 55, 130, 75}},
                          {100, 79, {70, 129, 130, 149}}};
    for (const Case& c : cases)
    {
        const Rect r = labelRect(c.ax, c.ay);
        EXPECT_EQ(r.left, c.rect.left);
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.right, c.rect.right);
        EXPECT_EQ(r.bottom, c.rect.bottom);
    }
}

TEST(ValueReadoutLabel, ColourByAreaAndType)
{
    const Colour panel{45, 165, 210, 255};
    const Colour wavetable{45, 209, 210, 255};
    const Colour comb{23, 197, 139, 255};
    const Colour multi{156, 242, 119, 255};
    const Colour fm{187, 0, 0, 255};
    const Colour noise{100, 114, 203, 255};
    struct Case
    {
        int x, y;
        uint32_t osc[3];
        uint32_t filter[2];
        std::optional<Colour> colour;
    };
    // Where areas overlap, the filter row wins over the oscillator unless that filter is bypassed.
    // The column at x 541 follows oscillator 3 and falls back to the panel's wavetable colour when
    // slot 3 has none. Types with no colour (oscillator 0 or 6, filter 9) and points outside every
    // area give nullopt.
    const Case cases[] = {
        {541, 100, {1, 1, 4}, {1, 1}, fm},           // the shared column takes oscillator 3
        {541, 100, {1, 1, 0}, {1, 1}, wavetable},    // ... unless it has no colour
        {100, 180, {3, 1, 1}, {1, 1}, wavetable},    // the filter row wins over the oscillator
        {100, 180, {3, 1, 1}, {0, 1}, multi},        // a bypassed filter leaves the oscillator's
        {100, 369, {1, 1, 1}, {1, 1}, panel},        // the bottom row takes the panel colour
        {100, 100, {0, 1, 1}, {1, 1}, std::nullopt}, // oscillator None: no colour
        {100, 100, {6, 1, 1}, {1, 1}, std::nullopt},
        {100, 100, {5, 1, 1}, {1, 1}, noise},
        {100, 100, {2, 1, 1}, {1, 1}, comb},
        {100, 250, {1, 1, 1}, {5, 1}, multi},
        {100, 250, {1, 1, 1}, {8, 1}, comb},
        {100, 250, {1, 1, 1}, {9, 1}, std::nullopt},
        {700, 250, {1, 1, 1}, {1, 4}, comb},
        {212, 250, {1, 1, 1}, {1, 1}, panel}, // envelope area over the filter column
        {600, 250, {1, 1, 1}, {1, 1}, panel},
        {759, 500, {1, 1, 1}, {1, 1}, panel},
        {-1, 100, {1, 1, 1}, {1, 1}, std::nullopt},
        {100, -1, {1, 1, 1}, {1, 1}, std::nullopt},
        {400, 200, {1, 1, 1}, {1, 1}, std::nullopt}, // between the filters, above the envelopes
    };
    for (const Case& c : cases)
    {
        // Switches starts from its defaults, so only the types under test differ from case to
        // case.
        Switches s;
        std::copy(std::begin(c.osc), std::end(c.osc), s.oscType);
        std::copy(std::begin(c.filter), std::end(c.filter), s.filterType);
        EXPECT_EQ(labelColour(c.x, c.y, s), c.colour) << c.x << "," << c.y;
    }
}

TEST(ValueReadoutText, WorkedValues)
{
    struct Case
    {
        int kind;
        double value;
        int32_t index;
        const char* unit;
        double precision;
        const char* text;
    };
    // Kind 0 rounds to 1/precision and drops trailing zeros: 0.0123 at 1000 gives 0.012, 0.1 at 10
    // gives 0.1. The sign survives rounding to zero (-0.004 gives "-0"), and large numbers get no
    // grouping. Kind 2 knows indexes 0..17 and kind 3 knows 0..8. An index past either end, or a
    // negative one, writes an empty string yet still returns true.
    const Case cases[] = {
        {0, 1000.0, 0, "Hz", 1, "1000Hz"},
        {0, -9.0, 0, "dB", 10, "-9dB"},
        {0, 0.1, 0, "s", 10, "0.1s"},
        {0, 0.0123, 0, "s", 1000, "0.012s"},
        {0, 0.456, 0, "", 100, "0.46"},
        {0, 0.0015, 0, "s", 1000, "0.002s"},
        {0, 12.3456, 0, "", 100, "12.35"},
        {0, 0.125, 0, "", 100, "0.13"},
        {0, -0.125, 0, "", 100, "-0.13"},
        {0, -0.004, 0, "", 100, "-0"},
        {0, 18000.0, 0, "Hz", 1, "18000Hz"},
        {0, 0.001, 0, "s", 1000, "0.001s"},
        {0, 20.0, 0, "Hz", 1, "20Hz"},
        {0, 123456.0, 0, "", 1, "123456"},
        {1, 0.0, 12, "", 1, "12"},
        {1, 0.0, -12, "", 1, "-12"},
        {1, 0.0, -2, "", 1, "-2"},
        {2, 0.0, 5, "", 1, "5/4"},
        {2, 0.0, 12, "", 1, "2/8T"},
        {2, 0.0, 17, "", 1, "1/32"},
        {2, 0.0, 0, "", 1, "4/1"},
        {2, 0.0, 18, "", 1, ""},
        {2, 0.0, -1, "", 1, ""},
        {3, 0.0, 0, "", 1, "1/32"},
        {3, 0.0, 1, "", 1, "1/16T"},
        {3, 0.0, 8, "", 1, "3/8"},
        {3, 0.0, 9, "", 1, ""},
    };
    for (const Case& c : cases)
    {
        // The buffer starts filled, so an empty expected text proves formatValue wrote the
        // terminator itself.
        char text[64] = "unchanged";
        EXPECT_TRUE(formatValue(text, sizeof text, c.kind, c.value, c.index, c.unit, c.precision));
        EXPECT_STREQ(text, c.text) << c.kind << " " << c.value << " " << c.index;
    }
}

TEST(ValueReadoutText, OtherKindsWriteNothing)
{
    char text[16] = "kept";
    // Kinds outside 0..3 return false and leave the buffer as it was.
    EXPECT_FALSE(formatValue(text, sizeof text, 4, 1.0, 1, "", 1));
    EXPECT_FALSE(formatValue(text, sizeof text, -1, 1.0, 1, "", 1));
    EXPECT_STREQ(text, "kept");
}

TEST(ValueReadoutText, TheProcessLocaleDoesNotChangeTheText)
{
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // Either locale uses a decimal comma. If neither is installed, setlocale changes nothing and
    // the test is skipped.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    char text[32];
    formatValue(text, sizeof text, 0, 12.3456, 0, "", 100);
    // The locale is restored before the check, so a failed expectation still leaves later tests
    // with the original numeric locale.
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_STREQ(text, "12.35");
}

TEST(ValueReadoutText, ATooSmallBufferIsRefused)
{
    char text[4] = "abc";
    // "1000Hz" needs 7 bytes with its terminator, more than 4, so it is refused. "-12" needs
    // exactly 4 and fits.
    EXPECT_FALSE(formatValue(text, sizeof text, 0, 1000.0, 0, "Hz", 1));
    EXPECT_TRUE(formatValue(text, sizeof text, 1, 0.0, -12, "", 1));
    EXPECT_STREQ(text, "-12");
}

} // namespace
