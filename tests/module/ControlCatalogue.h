/*
 * A fixed catalogue of 130 controls, one ControlRow each, built once by controlRows and read by
 * the three helpers that follow it. Rows are listed in index order, so position i in the vector
 * holds the row whose index is i, and controlTypes relies on this to give control i's type at
 * position i. Enumeration rows point at one of the comma-separated item lists declared above.
 * splitItems turns such a list into separate strings, and rowIndex maps an exact title back to its
 * index.
 */
#pragma once
// The 130 controls as a host must see them, written out row by row: title, units
// word, data type, range, default, taper and, for enumerations, the item texts.
#include <string>
#include <vector>

#include "tests/module/ModuleHelpers.h"

namespace zarn::host::test {

// Each row carries one of these three tags. Only rows 0 and 104 use kLog, kVoltOctave marks the
// time, frequency and some level rows, and every other row is kLinear.
enum class Taper
{
    kLinear,
    kLog,
    kVoltOctave
};

// Items are separated by bare commas with no spaces, because splitItems keeps every character
// between commas, spaces included. For each enumeration row, the item count of its list equals max
// + 1. For example, kOscTypes has six items and rows 48, 93 and 94 range from 0 to 5.
inline constexpr const char* kOscTypes = "None,Wavetable,Arithmetic,Multi,FM,Noise";
inline constexpr const char* kFilterTypes = "Bypass,LP24,LP12,BP24,BP12,HP24,HP12,Comb1,Comb2";
inline constexpr const char* kOffOn = "OFF,ON";
inline constexpr const char* kOperations = "Subtract,Multiply";
// 35 items, matching the 0 to 34 range of rows 49 to 51. Item 1 is "Sine", so a default of 0 on
// those rows selects "Saw".
inline constexpr const char* kWaveforms =
    "Saw,Sine,Square,Triangle,FatSaw,Organ,Piano,Cello,EBass,Glass,Aah,Uuh,Male,TriQuad,Bags,ToyBox,Sharp,"
    "NoBass,BarbedWire,Rip1,Rip2,Rip3,Rip4,Harmonics1,Harmonics2,Additive1,Additive2,Additive3,Additive4,"
    "Additive5,Additive6,Additive7,Additive8,Additive9,Additive10";
// 17 items, sixteen counts plus "Pi" last, matching the 0 to 16 range of every ratio row.
inline constexpr const char* kRatios =
    "One,Two,Three,Four,Five,Six,Seven,Eight,Nine,Ten,Eleven,Twelve,Thirteen,Fourteen,Fifteen,Sixteen,Pi";
// 15 items for the 0 to 14 source rows. Item 0 is the placeholder "Source", which is every source
// row's default.
inline constexpr const char* kModSources =
    "Source,Osc1,Osc2,Osc3,Filter1Out,Filter2Out,AmpEnv,FilterEnv,LFO1,LFO2,MIDINote,Velocity,X,Y,Constant";
// 28 items for the 0 to 27 destination rows. Item 0 is the placeholder "Dest", which is every
// destination row's default.
inline constexpr const char* kModDests =
    "Dest,Osc1Pitch,Osc2Pitch,Osc3Pitch,Osc1Mod,Osc2Mod,Osc3Mod,Osc1Vol,Osc2Vol,Osc3Vol,Filter1Freq,"
    "Filter2Freq,Filter1Res,Filter2Res,Filter1Drive,Filter2Drive,AmpGain,AmpPan,ChorusRate,ChorusAmount,"
    "ChorusDryWet,DelayTime,DelayFeedback,DelayHPFreq,DelayDryWet,MasterVol,LFO1Rate,LFO2Rate";
// 12 items, so rows 79 and 80 range from 0 to 11.
inline constexpr const char* kLfoWaves =
    "SINE,TRIANGLE,SQUARE,SAW,Step3,Step4,Step6,Step8,Pyramid4,Pyramid6,Pyramid8,Pyramid16";
// 38 items, three short names followed by Cust1 to Cust35, matching row 128's range of 0 to 37.
inline constexpr const char* kReplacer =
    "Sa,Si,Tr,Cust1,Cust2,Cust3,Cust4,Cust5,Cust6,Cust7,Cust8,Cust9,Cust10,Cust11,Cust12,Cust13,Cust14,"
    "Cust15,Cust16,Cust17,Cust18,Cust19,Cust20,Cust21,Cust22,Cust23,Cust24,Cust25,Cust26,Cust27,Cust28,"
    "Cust29,Cust30,Cust31,Cust32,Cust33,Cust34,Cust35";

// One control as a host must report it. The numeric fields are plain values, not normalized ones.
struct ControlRow
{
    // Equals the row's position in controlRows, and it is the value rowIndex returns.
    int index;
    const char* title;
    // Every row uses "Units" except a few with a physical word: "s", "Hz" and "dB". Row 119 is the
    // only blank one.
    const char* units; // the word before the padding; "" is the all-blank text
    // The Type enumeration comes from ModuleHelpers. Rows whose type is kEnum are exactly the rows
    // with a non-null items pointer.
    Type type;
    // Every default lies within [min, max]. For kEnum rows the three numbers are item positions:
    // row 48's default of 1 selects "Wavetable" from kOscTypes.
    double min, max, def;
    Taper taper;
    // nullptr on every non-enumeration row. This includes kInt rows such as the octave, semitone
    // and wave-number controls, which are plain integer ranges with no item texts.
    const char* items; // enumerations only
};

// The vector is a function-local static. The language guarantees it is built once, on the first
// call, even if that first call happens on several threads at once. Every later call returns the
// same object, which lives until the program exits.
inline const std::vector<ControlRow>& controlRows()
{
    // Keep the entries in ascending index order with no gaps, from 0 to 129. Both controlTypes'
    // positions and the match between each index field and its position depend on that order.
    static const std::vector<ControlRow> rows = {
        {0, "VOLUME", "Units", Type::kFloat, 0, 1, 1, Taper::kLog, nullptr},
        {1, "Osc2 Oct", "Units", Type::kInt, -2, 2, 0, Taper::kLinear, nullptr},
        {2, "Osc2 fine", "Units", Type::kDouble, -50, 50, 0, Taper::kLinear, nullptr},
        {3, "Osc3 Mod", "Units", Type::kDouble, 0, 1, 0, Taper::kLinear, nullptr},
        {4, "Osc1 Mod2", "Units", Type::kInt, 1, 20, 1, Taper::kLinear, nullptr},
        {5, "Attack", "s", Type::kDouble, 0.001, 10, 0.001, Taper::kVoltOctave, nullptr},
        {6, "Decay", "s", Type::kDouble, 0.01, 10, 0.6, Taper::kVoltOctave, nullptr},
        {7, "Sustain", "Units", Type::kDouble, 0.001, 1, 0.2, Taper::kVoltOctave, nullptr},
        {8, "Release", "s", Type::kDouble, 0.01, 10, 0.1, Taper::kVoltOctave, nullptr},
        {9, "Fil 1 Cut", "Units", Type::kDouble, 20, 18000, 1000, Taper::kVoltOctave, nullptr},
        {10, "Fil 1 Res", "Units", Type::kDouble, 0, 1, 0, Taper::kLinear, nullptr},
        {11, "Vol Osc4", "Units", Type::kDouble, 0, 1, 1, Taper::kLinear, nullptr},
        {12, "Gain", "Units", Type::kDouble, 0, 1, 1, Taper::kLinear, nullptr},
        {13, "Pan", "Units", Type::kDouble, -1, 1, 0, Taper::kLinear, nullptr},
        {14, "Attack Filter", "s", Type::kDouble, 0.001, 10, 0.001, Taper::kVoltOctave, nullptr},
        {15, "Decay Filter", "s", Type::kDouble, 0.001, 10, 0.6, Taper::kVoltOctave, nullptr},
        {16, "Sustain Filter", "Units", Type::kDouble, 0.001, 1, 0.2, Taper::kVoltOctave, nullptr},
        {17, "Release Filter", "s", Type::kDouble, 0.01, 10, 0.1, Taper::kVoltOctave, nullptr},
        {18, "Fil 1 Env", "Units", Type::kDouble, -1, 1, 0, Taper::kLinear, nullptr},
        {19, "Osc2 Mod", "Units", Type::kDouble, 0, 1, 0, Taper::kLinear, nullptr},
        {20, "Delay Feedback", "Units", Type::kDouble, 0, 1, 0.3, Taper::kLinear, nullptr},
        {21, "Delay DryWet", "Units", Type::kDouble, 0, 1, 0.4, Taper::kLinear, nullptr},
        {22, "Delay Time", "s", Type::kDouble, 0.01, 1, 0.5, Taper::kVoltOctave, nullptr},
        {23, "Delay HP", "Hz", Type::kDouble, 20, 18000, 20, Taper::kVoltOctave, nullptr},
        {24, "Chous Delay", "s", Type::kDouble, 0.001, 0.05, 0.02, Taper::kLinear, nullptr},
        {25, "Chorus Amount", "Units", Type::kDouble, 0, 1, 0.5, Taper::kLinear, nullptr},
        {26, "Chorus Rate", "Hz", Type::kDouble, 0.01, 5, 1, Taper::kLinear, nullptr},
        {27, "Chorus Dry Wet", "Units", Type::kDouble, 0, 1, 0.4, Taper::kLinear, nullptr},
        {28, "Fil 2 Cut", "Hz", Type::kDouble, 20, 18000, 1000, Taper::kVoltOctave, nullptr},
        {29, "Fil 2 Res", "Units", Type::kDouble, 0, 1, 0, Taper::kLinear, nullptr},
        {30, "Fil 2 Env", "Units", Type::kDouble, -1, 1, 0, Taper::kLinear, nullptr},
        {31, "Noise Shelving", "Units", Type::kDouble, -1, 1, 0, Taper::kLinear, nullptr},
        {32, "Osc1 Wave", "Units", Type::kInt, 0, 17, 1, Taper::kLinear, nullptr},
        {33, "Osc2 Wave", "Units", Type::kInt, 0, 17, 1, Taper::kLinear, nullptr},
        {34, "TEST", "Units", Type::kDouble, 1, 5, 3, Taper::kVoltOctave, nullptr},
        {35, "Osc 1 Cents", "Units", Type::kDouble, -50, 50, 0, Taper::kLinear, nullptr},
        {36, "Osc1 Oct", "Units", Type::kInt, -2, 2, 0, Taper::kLinear, nullptr},
        {37, "Osc3 Cents", "Units", Type::kDouble, -50, 50, 0, Taper::kLinear, nullptr},
        {38, "Osc3 Oct", "Units", Type::kInt, -2, 2, 0, Taper::kLinear, nullptr},
        {39, "Osc1 Semi", "Units", Type::kInt, -12, 12, 0, Taper::kLinear, nullptr},
        {40, "Osc2 Semi", "Units", Type::kInt, -12, 12, 0, Taper::kLinear, nullptr},
        {41, "Osc3 Semi", "Units", Type::kInt, -12, 12, 0, Taper::kLinear, nullptr},
        {42, "Osc3 Waveform", "Units", Type::kInt, 0, 17, 1, Taper::kLinear, nullptr},
        {43, "Osc1 Mod", "Units", Type::kDouble, 0, 1, 0, Taper::kLinear, nullptr},
        {44, "Osc3 Mod2", "Units", Type::kInt, 1, 20, 1, Taper::kLinear, nullptr},
        {45, "Osc2 Mod2", "Units", Type::kInt, 1, 20, 1, Taper::kLinear, nullptr},
        {46, "Filter1 Type", "Units", Type::kInt, 0, 8, 1, Taper::kLinear, nullptr},
        {47, "Filter2 Type", "Units", Type::kInt, 0, 8, 0, Taper::kLinear, nullptr},
        {48, "Osc 1 Type Enum", "Units", Type::kEnum, 0, 5, 1, Taper::kLinear, kOscTypes},
        {49, "Osc1WaveEnum", "Units", Type::kEnum, 0, 34, 0, Taper::kLinear, kWaveforms},
        {50, "Osc2WaveEnum", "Units", Type::kEnum, 0, 34, 0, Taper::kLinear, kWaveforms},
        {51, "Osc3WaveEnum", "Units", Type::kEnum, 0, 34, 0, Taper::kLinear, kWaveforms},
        {52, "Filter 1 Type Enum", "Units", Type::kEnum, 0, 8, 1, Taper::kLinear, kFilterTypes},
        {53, "Filter 2 Type Enum", "Units", Type::kEnum, 0, 8, 0, Taper::kLinear, kFilterTypes},
        {54, "osc1fil1Enum", "Units", Type::kEnum, 0, 1, 1, Taper::kLinear, kOffOn},
        {55, "osc2fil1Enum", "Units", Type::kEnum, 0, 1, 1, Taper::kLinear, kOffOn},
        {56, "osc3fil1Enum", "Units", Type::kEnum, 0, 1, 1, Taper::kLinear, kOffOn},
        {57, "osc1fil2Enum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOffOn},
        {58, "osc2fil2Enum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOffOn},
        {59, "osc3fil2Enum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOffOn},
        {60, "fil1fil2Enum", "Units", Type::kEnum, 0, 1, 1, Taper::kLinear, kOffOn},
        {61, "ChorusOnEnum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOffOn},
        {62, "DelayOnEnum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOffOn},
        {63, "fil1AmpEnum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOffOn},
        {64, "fil2AmpEnum", "Units", Type::kEnum, 0, 1, 1, Taper::kLinear, kOffOn},
        {65, "osc1VoldB", "Units", Type::kDouble, -60, 12, 0, Taper::kLinear, nullptr},
        {66, "osc2VoldB", "Units", Type::kDouble, -60, 12, 0, Taper::kLinear, nullptr},
        {67, "osc3VoldB", "Units", Type::kDouble, -60, 12, 0, Taper::kLinear, nullptr},
        {68, "fil1DrivedB", "Units", Type::kDouble, -40, 12, 0, Taper::kLinear, nullptr},
        {69, "fil2DrivedB", "Units", Type::kDouble, -40, 12, 0, Taper::kLinear, nullptr},
        {70, "ampGaindB", "Units", Type::kDouble, -62, 12, 0, Taper::kLinear, nullptr},
        {71, "randEnum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOffOn},
        {72, "osc3CarRatioEnum", "Units", Type::kEnum, 0, 16, 0, Taper::kLinear, kRatios},
        {73, "osc3ModRatioEnum", "Units", Type::kEnum, 0, 16, 0, Taper::kLinear, kRatios},
        {74, "mod1Amount", "Units", Type::kDouble, -1, 1, 0, Taper::kLinear, nullptr},
        {75, "mod1DestEnum", "Units", Type::kEnum, 0, 27, 0, Taper::kLinear, kModDests},
        {76, "mod1SourceEnum", "Units", Type::kEnum, 0, 14, 0, Taper::kLinear, kModSources},
        {77, "LFO1Rate", "Hz", Type::kDouble, 0.1, 20, 1, Taper::kVoltOctave, nullptr},
        {78, "LFO2Rate", "Hz", Type::kDouble, 0.1, 20, 1, Taper::kVoltOctave, nullptr},
        {79, "LFO1WaveEnum", "Units", Type::kEnum, 0, 11, 0, Taper::kLinear, kLfoWaves},
        {80, "LFO2WaveEnum", "Units", Type::kEnum, 0, 11, 0, Taper::kLinear, kLfoWaves},
        {81, "X", "Units", Type::kDouble, 0, 1, 0, Taper::kLinear, nullptr},
        {82, "Y", "Units", Type::kDouble, 0, 1, 0, Taper::kLinear, nullptr},
        {83, "mod2SourceEnum", "Units", Type::kEnum, 0, 14, 0, Taper::kLinear, kModSources},
        {84, "mod2DestEnum", "Units", Type::kEnum, 0, 27, 0, Taper::kLinear, kModDests},
        {85, "mod3SourceEnum", "Units", Type::kEnum, 0, 14, 0, Taper::kLinear, kModSources},
        {86, "mod3DestEnum", "Units", Type::kEnum, 0, 27, 0, Taper::kLinear, kModDests},
        {87, "mod4SourceEnum", "Units", Type::kEnum, 0, 14, 0, Taper::kLinear, kModSources},
        {88, "mod4DestEnum", "Units", Type::kEnum, 0, 27, 0, Taper::kLinear, kModDests},
        {89, "mod2Amount", "Units", Type::kDouble, -1, 1, 0, Taper::kLinear, nullptr},
        {90, "mod3Amount", "Units", Type::kDouble, -1, 1, 0, Taper::kLinear, nullptr},
        {91, "mod4Amount", "Units", Type::kDouble, -1, 1, 0, Taper::kLinear, nullptr},
        {92, "osc1OperationEum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOperations},
        {93, "Osc 2 Type Enum", "Units", Type::kEnum, 0, 5, 0, Taper::kLinear, kOscTypes},
        {94, "Osc 3 Type Enum", "Units", Type::kEnum, 0, 5, 0, Taper::kLinear, kOscTypes},
        {95, "osc2OperationEum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOperations},
        {96, "osc1CarRatioEnum", "Units", Type::kEnum, 0, 16, 0, Taper::kLinear, kRatios},
        {97, "osc1ModRatioEnum", "Units", Type::kEnum, 0, 16, 0, Taper::kLinear, kRatios},
        {98, "osc2CarRatioEnum", "Units", Type::kEnum, 0, 16, 0, Taper::kLinear, kRatios},
        {99, "osc2ModRatioEnum", "Units", Type::kEnum, 0, 16, 0, Taper::kLinear, kRatios},
        {100, "osc3OperationEum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOperations},
        {101, "Osc1 Mod BIPOL", "Units", Type::kDouble, 0, 1, 0.5, Taper::kLinear, nullptr},
        {102, "Osc2 Mod BIPOL", "Units", Type::kDouble, 0, 1, 0.5, Taper::kLinear, nullptr},
        {103, "Osc3 Mod BIPOL", "Units", Type::kDouble, 0, 1, 0.5, Taper::kLinear, nullptr},
        {104, "Portamento", "Units", Type::kDouble, 0, 1, 0, Taper::kLog, nullptr},
        {105, "mod5SourceEnum", "Units", Type::kEnum, 0, 14, 0, Taper::kLinear, kModSources},
        {106, "mod5DestEnum", "Units", Type::kEnum, 0, 27, 0, Taper::kLinear, kModDests},
        {107, "mod5Amount", "Units", Type::kDouble, -1, 1, 0, Taper::kLinear, nullptr},
        {108, "LFO1SyncEnum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOffOn},
        {109, "LFO2SyncEnum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOffOn},
        {110, "LFO1ResetEnum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOffOn},
        {111, "LFO2ResetEnum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOffOn},
        {112, "velocityToGaindB", "Units", Type::kDouble, 0, 24, 0, Taper::kLinear, nullptr},
        {113, "delaySyncEnum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOffOn},
        {114, "LFO1RateSyncedControl", "Units", Type::kInt, 0, 17, 10, Taper::kLinear, nullptr},
        {115, "LFO2RateSyncedControl", "Units", Type::kInt, 0, 17, 10, Taper::kLinear, nullptr},
        {116, "loadEnum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOffOn},
        {117, "saveEnum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOffOn},
        {118, "masterVoldB", "dB", Type::kDouble, -60, 12, -9, Taper::kLinear, nullptr},
        {119, "osc1GrainLenth", "", Type::kDouble, 1, 100, 50, Taper::kLinear, nullptr},
        {120, "osc1StartSamplePercent", "Units", Type::kDouble, 0, 1, 0, Taper::kLinear, nullptr},
        {121, "osc1SamplePitch", "Units", Type::kDouble, -12, 12, 0, Taper::kLinear, nullptr},
        {122, "mod1ButtonEnum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOffOn},
        {123, "mod2ButtonEnum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOffOn},
        {124, "mod3ButtonEnum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOffOn},
        {125, "mod4ButtonEnum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOffOn},
        {126, "mod5ButtonEnum", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOffOn},
        {127, "delayTimeSyncedControl", "Units", Type::kInt, 0, 8, 6, Taper::kLinear, nullptr},
        {128, "osc1WaveEnumReplacer", "Units", Type::kEnum, 0, 37, 0, Taper::kLinear, kReplacer},
        {129, "InitPatchTest", "Units", Type::kEnum, 0, 1, 0, Taper::kLinear, kOffOn},
    };
    // Returns a reference, not a copy. It stays valid for the whole program, so callers may keep
    // it.
    return rows;
}

// Builds a new vector of 130 types on every call, one per row in catalogue order. Element i is
// therefore the type of control i.
inline std::vector<Type> controlTypes()
{
    std::vector<Type> types;
    // The loop follows the vector's order rather than the index field. The two agree only while
    // rows remain sorted by index.
    for (const ControlRow& row : controlRows())
        types.push_back(row.type);
    return types;
}

// Splits an item list into strings by scanning it one character at a time. text must point at a
// NUL-terminated string, so the nullptr held by non-enumeration rows must not be passed in.
// Tracing "OFF,ON": the result starts as [""], becomes ["OFF"], gains an empty slot at the comma,
// and ends as ["OFF","ON"].
inline std::vector<std::string> splitItems(const char* text)
{
    // Starting with one empty string means the first item needs no special case. It also means an
    // empty text yields one empty item rather than none, and a trailing comma yields a trailing
    // empty item. For example, "A," gives ["A",""].
    std::vector<std::string> items(1);
    for (const char* c = text; *c; ++c)
    {
        // Every comma opens a new slot, so adjacent commas produce empty items. Any other
        // character, a space included, is added to the current item.
        if (*c == ',')
            items.emplace_back();
        else
            items.back() += *c;
    }
    return items;
}

// Scans the rows in order, comparing whole titles with case-sensitive string equality, and returns
// the index of the first match. rowIndex("Sustain") gives 7, not 16, because "Sustain Filter" is
// not equal to "Sustain", and "osc1voldb" finds nothing because row 65 is spelled "osc1VoldB".
inline int rowIndex(const std::string& title)
{
    for (const ControlRow& row : controlRows())
        if (title == row.title)
            return row.index;
    // -1 means no row has this exact title. It is not a valid index, so check for it before using
    // the result as a position.
    return -1;
}

} // namespace zarn::host::test
