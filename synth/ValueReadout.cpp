/*
 * Maps a point on the editor panel to the value box under it and renders that box's value as text.
 * A fixed table gives each box's rectangle, the switch condition that makes it live, its control,
 * kind, unit, rounding precision and label anchor. findRow and labelColour test a point against it
 * under the current switches. formatValue writes the text into a caller's buffer, returning false
 * rather than truncating.
 */
#include "synth/ValueReadout.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace zarn::readout {

namespace {

// The anchor defaults to the middle of the top edge: left 33, right 83, top 102 anchors at (58,
// 102), and an odd width rounds the middle down.
constexpr Row box(Gate gate, int slot, int left, int right, int top, int bottom, int controlId, Kind kind,
                  const char* unit, double precision, Source source = Source::Control)
{
    // anchor: the middle of the box's top edge
    return {gate,           uint8_t(slot),      int16_t(left),
            int16_t(right), int16_t(top),       int16_t(bottom),
            source,         int16_t(controlId), kind,
            unit,           precision,          int16_t(left + (right - left) / 2),
            int16_t(top)};
}

constexpr Row withAnchor(Row row, int x, int y)
{
    row.anchorX = int16_t(x);
    row.anchorY = int16_t(y);
    return row;
}

// One-letter kinds keep each table row on one line.
constexpr Kind N = Kind::Number;
constexpr Kind I = Kind::Integer;

// Boxes in test order; the later of two matching rows wins.
constexpr std::array<Row, kRowCount> kRows = {{
    box(Gate::OscOn, 0, 33, 83, 102, 152, 65, N, "dB", 10),        // osc1VoldB
    box(Gate::OscOn, 1, 303, 353, 102, 152, 66, N, "dB", 10),      // osc2VoldB
    box(Gate::OscOn, 2, 573, 623, 102, 152, 67, N, "dB", 10),      // osc3VoldB
    box(Gate::OscTuning, 0, 210, 245, 19, 54, 35, N, "", 100),     // "Osc 1 Cents"
    box(Gate::OscTuning, 0, 120, 155, 19, 54, 36, I, "", 0),       // "Osc1 Oct"
    box(Gate::OscTuning, 0, 165, 200, 19, 54, 39, I, "", 0),       // "Osc1 Semi"
    box(Gate::OscTuning, 1, 480, 515, 19, 54, 2, N, "", 100),      // "Osc2 fine"
    box(Gate::OscTuning, 1, 390, 425, 19, 54, 1, I, "", 0),        // "Osc2 Oct"
    box(Gate::OscTuning, 1, 435, 470, 19, 54, 40, I, "", 0),       // "Osc2 Semi"
    box(Gate::OscTuning, 2, 750, 785, 19, 54, 37, N, "", 100),     // "Osc3 Cents"
    box(Gate::OscTuning, 2, 660, 695, 19, 54, 38, I, "", 0),       // "Osc3 Oct"
    box(Gate::OscTuning, 2, 705, 740, 19, 54, 41, I, "", 0),       // "Osc3 Semi"
    box(Gate::OscBipolar, 0, 105, 145, 111, 151, 101, N, "", 100), // "Osc1 Mod BIPOL"
    box(Gate::OscBipolar, 1, 375, 415, 111, 151, 102, N, "", 100),
    box(Gate::OscBipolar, 2, 645, 685, 111, 151, 103, N, "", 100),
    box(Gate::OscMod, 0, 105, 145, 111, 151, 43, N, "", 100), // "Osc1 Mod"
    box(Gate::OscMod, 1, 375, 415, 111, 151, 19, N, "", 100),
    box(Gate::OscMod, 2, 645, 685, 111, 151, 3, N, "", 100),
    box(Gate::FilterOn, 0, 42, 92, 239, 289, 10, N, "", 100),   // "Fil 1 Res"
    box(Gate::FilterOn, 1, 639, 689, 239, 289, 29, N, "", 100), // "Fil 2 Res"
    box(Gate::FilterOn, 0, 122, 182, 249, 309, 9, N, "Hz", 1),  // "Fil 1 Cut"
    // the filter 2 cutoff anchors 20 pixels above its box
    withAnchor(box(Gate::FilterOn, 1, 719, 779, 249, 309, 28, N, "Hz", 1), 749, 229),
    box(Gate::FilterOn, 0, 19, 54, 308, 343, 68, N, "dB", 10),   // fil1DrivedB
    box(Gate::FilterOn, 1, 616, 651, 308, 343, 69, N, "dB", 10), // fil2DrivedB
    box(Gate::FilterOn, 0, 64, 99, 308, 343, 18, N, "", 100),    // "Fil 1 Env"
    box(Gate::FilterOn, 1, 661, 696, 308, 343, 30, N, "", 100),  // "Fil 2 Env"
    box(Gate::Always, 0, 235, 255, 254, 339, 14, N, "s", 1000),  // filter envelope
    box(Gate::Always, 0, 275, 295, 254, 339, 15, N, "s", 1000),
    box(Gate::Always, 0, 315, 335, 254, 339, 16, N, "", 1000),
    box(Gate::Always, 0, 355, 375, 254, 339, 17, N, "s", 1000),
    box(Gate::Always, 0, 439, 459, 254, 339, 5, N, "s", 1000), // amplitude envelope
    box(Gate::Always, 0, 479, 499, 254, 339, 6, N, "s", 1000),
    box(Gate::Always, 0, 519, 539, 254, 339, 7, N, "", 1000),
    box(Gate::Always, 0, 559, 579, 254, 339, 8, N, "s", 1000),
    box(Gate::Always, 0, 331, 366, 399, 434, 13, N, "", 100),    // "Pan"
    box(Gate::Always, 0, 385, 425, 396, 436, 70, N, "dB", 10),   // ampGaindB
    box(Gate::Always, 0, 445, 480, 399, 434, 112, N, "dB", 100), // velocityToGaindB
    box(Gate::Always, 0, 244, 289, 386, 431, 104, N, "", 100),   // "Portamento"
    box(Gate::Always, 0, 150, 195, 488, 533, 81, N, "", 100, Source::SmoothedX),
    box(Gate::Always, 0, 222, 267, 488, 533, 82, N, "", 100, Source::SmoothedY),
    box(Gate::LfoFree, 0, 527, 572, 387, 432, 77, N, "Hz", 100), // "LFO1Rate"
    box(Gate::LfoSynced, 0, 527, 572, 387, 432, 114, Kind::LfoDivision, "", 0),
    box(Gate::LfoFree, 1, 675, 720, 388, 433, 78, N, "Hz", 100), // "LFO2Rate"
    box(Gate::LfoSynced, 1, 675, 720, 388, 433, 115, Kind::LfoDivision, "", 0),
    box(Gate::Always, 0, 324, 364, 495, 535, 26, N, "Hz", 100),   // "Chorus Rate"
    box(Gate::Always, 0, 383, 423, 495, 535, 25, N, "", 100),     // "Chorus Amount"
    box(Gate::Always, 0, 436, 476, 495, 535, 27, N, "", 100),     // "Chorus Dry Wet"
    box(Gate::DelayFree, 0, 522, 562, 497, 537, 22, N, "s", 100), // "Delay Time"
    box(Gate::DelaySynced, 0, 522, 562, 497, 537, 127, Kind::DelayDivision, "", 0),
    box(Gate::Always, 0, 571, 606, 470, 505, 23, N, "Hz", 1),   // "Delay HP"
    box(Gate::Always, 0, 607, 647, 497, 537, 20, N, "", 100),   // "Delay Feedback"
    box(Gate::Always, 0, 659, 699, 497, 537, 21, N, "", 100),   // "Delay DryWet"
    box(Gate::Always, 0, 729, 789, 474, 534, 118, N, "dB", 10), // masterVoldB
}};

// row.slot indexes the switch arrays directly, so each row's slot must fit the array its gate
// reads.
bool gateHolds(const Row& row, const Switches& s)
{
    switch (row.gate)
    {
    case Gate::Always:
        return true;
    case Gate::OscOn:
        return s.oscType[row.slot] != 0;
    case Gate::OscTuning:
        // Every oscillator type but 0 and 5 shows the tuning boxes.
        return s.oscType[row.slot] != 0 && s.oscType[row.slot] != 5;
    case Gate::OscBipolar:
        // Bipolar and modulation boxes of a slot share one rectangle: types 2 and 5 show the
        // bipolar one, 3 and 4 the other, so at most one matches and type 1 shows neither.
        return s.oscType[row.slot] == 2 || s.oscType[row.slot] == 5;
    case Gate::OscMod:
        return s.oscType[row.slot] == 3 || s.oscType[row.slot] == 4;
    case Gate::FilterOn:
        return s.filterType[row.slot] != 0;
    // Free and synced boxes share a rectangle, and exactly one of their two gates holds.
    case Gate::LfoFree:
        return s.lfoSync[row.slot] == 0;
    case Gate::LfoSynced:
        return s.lfoSync[row.slot] != 0;
    case Gate::DelayFree:
        return s.delaySync == 0;
    case Gate::DelaySynced:
        return s.delaySync != 0;
    }
    // A gate no case names ends here, and its row never matches.
    return false;
}

// Inclusive at both ends; a negative difference turns into a large unsigned one.
bool inRange(int v, int low, int high)
{
    // E.g. v = 30, low = 33: v - low is -3, which becomes 4294967293 and fails the compare, so one
    // test rejects both sides; high must not be below low.
    return uint32_t(v - low) <= uint32_t(high - low);
}

constexpr Colour kPanelBlue = {45, 165, 210, 255};

// Type 0 or an unlisted type gives no colour, and labelColour then skips that slot's area.
std::optional<Colour> oscColour(uint32_t type)
{
    switch (type)
    {
    case 1:
        return Colour{45, 209, 210, 255};
    case 2:
        return Colour{23, 197, 139, 255};
    case 3:
        return Colour{156, 242, 119, 255};
    case 4:
        return Colour{187, 0, 0, 255};
    case 5:
        return Colour{100, 114, 203, 255};
    default:
        return std::nullopt;
    }
}

// The comb types 7 and 8 share a colour with 3 and 4; bypass and unknown types give none.
std::optional<Colour> filterColour(uint32_t type)
{
    switch (type)
    {
    case 1:
    case 2:
        return Colour{45, 209, 210, 255};
    case 3:
    case 4:
    case 7:
    case 8:
        return Colour{23, 197, 139, 255};
    case 5:
    case 6:
        return Colour{156, 242, 119, 255};
    default:
        return std::nullopt;
    }
}

// Same order as the factor table in TempoSync.cpp, so index 3 reads 7/4 where the period there is
// 7 × 0.25 whole notes.
constexpr const char* kLfoDivisions[18] = {"4/1",  "3/1", "2/1",  "7/4",  "6/4",   "5/4",
                                           "4/4",  "3/4", "2/4",  "3/8",  "1/4",   "3/16",
                                           "2/8T", "1/8", "1/8T", "1/16", "1/16T", "1/32"};
constexpr const char* kDelayDivisions[9] = {"1/32", "1/16T", "1/16", "1/8T", "1/8",
                                            "2/8T", "3/16",  "1/4",  "3/8"};

// Needs aLength + strlen(b) + 1 bytes, so 12.3 and dB need 7; on a smaller size it writes nothing
// and returns false.
bool copyText(char* out, size_t size, const char* a, size_t aLength, const char* b)
{
    const size_t bLength = std::strlen(b);
    if (aLength + bLength + 1 > size)
        return false;
    std::memcpy(out, a, aLength);
    std::memcpy(out + aLength, b, bLength + 1);
    return true;
}

} // namespace

std::span<const Row, kRowCount> rows()
{
    return kRows;
}

// Returns -1 when no live row holds the point; edges count as inside, and every row is tested
// rather than stopping at a hit.
int findRow(int x, int y, const Switches& switches)
{
    int found = -1;
    for (int i = 0; i < kRowCount; ++i)
    {
        const Row& row = kRows[i];
        if (gateHolds(row, switches) && inRange(x, row.left, row.right) && inRange(y, row.top, row.bottom))
            found = i;
    }
    return found;
}

// A label 60 wide centred on anchorX: 5 to 25 pixels above an anchor at y 80 or more, else 50 to
// 70 below, so anchor (227, 19) gives x 197..257, y 69..89.
Rect labelRect(int anchorX, int anchorY)
{
    if (anchorY >= 80)
        return {anchorX - 30, anchorY - 25, anchorX + 30, anchorY - 5};
    return {anchorX - 30, anchorY + 50, anchorX + 30, anchorY + 70};
}

// Later areas override earlier ones and an area without a colour is skipped, so at x 541, where
// the second and third oscillator areas meet, a third slot of type 0 leaves the second slot's
// colour.
std::optional<Colour> labelColour(int x, int y, const Switches& s)
{
    struct Area
    {
        int left, right, top, bottom;
        std::optional<Colour> colour;
    };
    const Area areas[] = {
        {0, 270, 0, 180, oscColour(s.oscType[0])},
        {271, 541, 0, 180, oscColour(s.oscType[1])},
        {541, 811, 0, 180, oscColour(s.oscType[2])},
        {0, 212, 180, 369, filterColour(s.filterType[0])},
        {597, 809, 180, 369, filterColour(s.filterType[1])},
        {0, 304, 369, 560, kPanelBlue},
        {211, 600, 214, 369, kPanelBlue},
        {503, 817, 369, 457, kPanelBlue},
        {304, 504, 369, 462, kPanelBlue},
        {304, 810, 457, 561, kPanelBlue},
    };
    std::optional<Colour> result;
    for (const Area& area : areas)
        if (area.colour && inRange(x, area.left, area.right) && inRange(y, area.top, area.bottom))
            result = area.colour;
    return result;
}

// Empty text for an index outside 0..17.
const char* lfoDivisionText(int32_t index)
{
    return index >= 0 && index < 18 ? kLfoDivisions[index] : "";
}

// Empty text for an index outside 0..8.
const char* delayDivisionText(int32_t index)
{
    return index >= 0 && index < 9 ? kDelayDivisions[index] : "";
}

// A number is rounded to a multiple of 1 / precision and takes unit, e.g. 12.3456 at precision 10
// gives 12.3dB; an integer takes index and unit; a division takes its name alone; any other kind
// fails.
bool formatValue(char* out, size_t size, int kind, double value, int32_t index, const char* unit,
                 double precision)
{
    char number[64];
    std::to_chars_result written{};
    switch (kind)
    {
    // precision must be nonzero here, since the rounding divides by it.
    case 0:
        // %g with six significant digits, as a default-state stream writes a double
        written = std::to_chars(number, number + sizeof number, std::round(value * precision) / precision,
                                std::chars_format::general, 6);
        break;
    case 1:
        written = std::to_chars(number, number + sizeof number, index);
        break;
    case 2:
        // An out-of-range index writes empty text, which succeeds wherever size is at least 1.
        return copyText(out, size, "", 0, lfoDivisionText(index));
    case 3:
        return copyText(out, size, "", 0, delayDivisionText(index));
    default:
        return false;
    }
    if (written.ec != std::errc())
        return false;
    // number has no terminator; its length is the distance to the end pointer to_chars returned.
    return copyText(out, size, number, size_t(written.ptr - number), unit);
}

} // namespace zarn::readout
