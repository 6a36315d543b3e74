#pragma once
// The value read-out: which control a left-button press in the editor reads out, where the
// floating label goes, its colour, and the text it shows. Pure functions over plain data;
// the editor's timer (UI thread) and the engine's update (any thread) both use them.
//
// The hit map is a fixed list of boxes in editor pixels, one per control that has a
// read-out (53 rows for 50 boxes: the LFO rates and the delay time have a plain and a
// synced row). Each box is its control's view rectangle in zimb.uidesc: a control moved
// there needs its box moved here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zarn::readout {

// The switches a press reads: oscillator and filter slot types, tempo-sync switches.
struct Switches
{
    uint32_t oscType[3] = {1, 0, 0};
    uint32_t filterType[2] = {0, 0};
    uint32_t lfoSync[2] = {0, 0};
    uint32_t delaySync = 0;
    bool operator==(const Switches&) const = default;
};

enum class Gate : uint8_t
{
    Always,
    OscOn,      // slot type not None
    OscTuning,  // not None, not Noise
    OscBipolar, // Arithmetic or Noise
    OscMod,     // Multi or FM
    FilterOn,   // not Bypass
    LfoFree,    // sync switch off
    LfoSynced,  // sync switch on
    DelayFree,
    DelaySynced,
};

enum class Kind : uint8_t
{
    Number = 0,       // a double, rounded to 1/precision, then the unit
    Integer = 1,      // an int, then the unit
    LfoDivision = 2,  // note division of an LFO rate, index 0..17
    DelayDivision = 3 // note division of the delay time, index 0..8
};

// The variable a row reads, by its control's parameter id; the pad's two knobs read the
// engine's smoothed pad followers instead of their controls.
enum class Source : uint8_t
{
    Control,
    SmoothedX,
    SmoothedY,
};

struct Row
{
    Gate gate;
    uint8_t slot;                     // oscillator 0..2, filter 0..1 or LFO 0..1, by the gate
    int16_t left, right, top, bottom; // inclusive
    Source source;
    int16_t controlId; // parameter id of the control read (for Source::Control)
    Kind kind;
    const char* unit; // "dB", "Hz", "s" or ""
    double precision; // steps per unit; 0 leaves the previous precision (kinds 1..3)
    int16_t anchorX, anchorY;
};

constexpr int kRowCount = 53;
std::span<const Row, kRowCount> rows();

// The last row whose gate holds and whose box contains (x, y); -1 when none does.
int findRow(int x, int y, const Switches& switches);

struct Rect
{
    int left, top, right, bottom;
};
// The 60 x 20 label over the anchor (below it for an anchor near the top edge).
Rect labelRect(int anchorX, int anchorY);

struct Colour
{
    uint8_t red, green, blue, alpha;
    bool operator==(const Colour&) const = default;
};
// The label's text colour for a press at (x, y): the last passing area test decides;
// nothing when no test passes (the label keeps its colour).
std::optional<Colour> labelColour(int x, int y, const Switches& switches);

// The read-out text, in the classic "C" format whatever the process locale: kind 0 as
// round(value * precision) / precision in the shortest of six significant digits (as
// printf's %g), kind 1 the integer, each followed by the unit; kinds 2 and 3 the division
// text for the index (empty outside the table). False for another kind (no text).
bool formatValue(char* out, size_t size, int kind, double value, int32_t index, const char* unit,
                 double precision);

const char* lfoDivisionText(int32_t index);   // "4/1" .. "1/32"; "" outside 0..17
const char* delayDivisionText(int32_t index); // "1/32" .. "3/8"; "" outside 0..8

} // namespace zarn::readout
