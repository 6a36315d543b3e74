#pragma once
// The 130 controls as a host must see them, written out row by row: title, units
// word, data type, range, default, taper and, for enumerations, the item texts.
#include <string>
#include <vector>

#include "tests/module/ModuleHelpers.h"

namespace zarn::host::test {

enum class Taper
{
    Linear,
    Log,
    VoltOctave
};

inline constexpr const char* kOscTypes = "None,Wavetable,Arithmetic,Multi,FM,Noise";
inline constexpr const char* kFilterTypes = "Bypass,LP24,LP12,BP24,BP12,HP24,HP12,Comb1,Comb2";
inline constexpr const char* kOffOn = "OFF,ON";
inline constexpr const char* kOperations = "Subtract,Multiply";
inline constexpr const char* kWaveforms =
    "Saw,Sine,Square,Triangle,FatSaw,Organ,Piano,Cello,EBass,Glass,Aah,Uuh,Male,TriQuad,Bags,ToyBox,Sharp,"
    "NoBass,BarbedWire,Rip1,Rip2,Rip3,Rip4,Harmonics1,Harmonics2,Additive1,Additive2,Additive3,Additive4,"
    "Additive5,Additive6,Additive7,Additive8,Additive9,Additive10";
inline constexpr const char* kRatios =
    "One,Two,Three,Four,Five,Six,Seven,Eight,Nine,Ten,Eleven,Twelve,Thirteen,Fourteen,Fifteen,Sixteen,Pi";
inline constexpr const char* kModSources =
    "Source,Osc1,Osc2,Osc3,Filter1Out,Filter2Out,AmpEnv,FilterEnv,LFO1,LFO2,MIDINote,Velocity,X,Y,Constant";
inline constexpr const char* kModDests =
    "Dest,Osc1Pitch,Osc2Pitch,Osc3Pitch,Osc1Mod,Osc2Mod,Osc3Mod,Osc1Vol,Osc2Vol,Osc3Vol,Filter1Freq,"
    "Filter2Freq,Filter1Res,Filter2Res,Filter1Drive,Filter2Drive,AmpGain,AmpPan,ChorusRate,ChorusAmount,"
    "ChorusDryWet,DelayTime,DelayFeedback,DelayHPFreq,DelayDryWet,MasterVol,LFO1Rate,LFO2Rate";
inline constexpr const char* kLfoWaves =
    "SINE,TRIANGLE,SQUARE,SAW,Step3,Step4,Step6,Step8,Pyramid4,Pyramid6,Pyramid8,Pyramid16";
inline constexpr const char* kReplacer =
    "Sa,Si,Tr,Cust1,Cust2,Cust3,Cust4,Cust5,Cust6,Cust7,Cust8,Cust9,Cust10,Cust11,Cust12,Cust13,Cust14,"
    "Cust15,Cust16,Cust17,Cust18,Cust19,Cust20,Cust21,Cust22,Cust23,Cust24,Cust25,Cust26,Cust27,Cust28,"
    "Cust29,Cust30,Cust31,Cust32,Cust33,Cust34,Cust35";

struct ControlRow
{
    int index;
    const char* title;
    const char* units; // the word before the padding; "" is the all-blank text
    Type type;
    double min, max, def;
    Taper taper;
    const char* items; // enumerations only
};

inline const std::vector<ControlRow>& controlRows()
{
    static const std::vector<ControlRow> rows = {
        {0, "VOLUME", "Units", Type::Float, 0, 1, 1, Taper::Log, nullptr},
        {1, "Osc2 Oct", "Units", Type::Int, -2, 2, 0, Taper::Linear, nullptr},
        {2, "Osc2 fine", "Units", Type::Double, -50, 50, 0, Taper::Linear, nullptr},
        {3, "Osc3 Mod", "Units", Type::Double, 0, 1, 0, Taper::Linear, nullptr},
        {4, "Osc1 Mod2", "Units", Type::Int, 1, 20, 1, Taper::Linear, nullptr},
        {5, "Attack", "s", Type::Double, 0.001, 10, 0.001, Taper::VoltOctave, nullptr},
        {6, "Decay", "s", Type::Double, 0.01, 10, 0.6, Taper::VoltOctave, nullptr},
        {7, "Sustain", "Units", Type::Double, 0.001, 1, 0.2, Taper::VoltOctave, nullptr},
        {8, "Release", "s", Type::Double, 0.01, 10, 0.1, Taper::VoltOctave, nullptr},
        {9, "Fil 1 Cut", "Units", Type::Double, 20, 18000, 1000, Taper::VoltOctave, nullptr},
        {10, "Fil 1 Res", "Units", Type::Double, 0, 1, 0, Taper::Linear, nullptr},
        {11, "Vol Osc4", "Units", Type::Double, 0, 1, 1, Taper::Linear, nullptr},
        {12, "Gain", "Units", Type::Double, 0, 1, 1, Taper::Linear, nullptr},
        {13, "Pan", "Units", Type::Double, -1, 1, 0, Taper::Linear, nullptr},
        {14, "Attack Filter", "s", Type::Double, 0.001, 10, 0.001, Taper::VoltOctave, nullptr},
        {15, "Decay Filter", "s", Type::Double, 0.001, 10, 0.6, Taper::VoltOctave, nullptr},
        {16, "Sustain Filter", "Units", Type::Double, 0.001, 1, 0.2, Taper::VoltOctave, nullptr},
        {17, "Release Filter", "s", Type::Double, 0.01, 10, 0.1, Taper::VoltOctave, nullptr},
        {18, "Fil 1 Env", "Units", Type::Double, -1, 1, 0, Taper::Linear, nullptr},
        {19, "Osc2 Mod", "Units", Type::Double, 0, 1, 0, Taper::Linear, nullptr},
        {20, "Delay Feedback", "Units", Type::Double, 0, 1, 0.3, Taper::Linear, nullptr},
        {21, "Delay DryWet", "Units", Type::Double, 0, 1, 0.4, Taper::Linear, nullptr},
        {22, "Delay Time", "s", Type::Double, 0.01, 1, 0.5, Taper::VoltOctave, nullptr},
        {23, "Delay HP", "Hz", Type::Double, 20, 18000, 20, Taper::VoltOctave, nullptr},
        {24, "Chous Delay", "s", Type::Double, 0.001, 0.05, 0.02, Taper::Linear, nullptr},
        {25, "Chorus Amount", "Units", Type::Double, 0, 1, 0.5, Taper::Linear, nullptr},
        {26, "Chorus Rate", "Hz", Type::Double, 0.01, 5, 1, Taper::Linear, nullptr},
        {27, "Chorus Dry Wet", "Units", Type::Double, 0, 1, 0.4, Taper::Linear, nullptr},
        {28, "Fil 2 Cut", "Hz", Type::Double, 20, 18000, 1000, Taper::VoltOctave, nullptr},
        {29, "Fil 2 Res", "Units", Type::Double, 0, 1, 0, Taper::Linear, nullptr},
        {30, "Fil 2 Env", "Units", Type::Double, -1, 1, 0, Taper::Linear, nullptr},
        {31, "Noise Shelving", "Units", Type::Double, -1, 1, 0, Taper::Linear, nullptr},
        {32, "Osc1 Wave", "Units", Type::Int, 0, 17, 1, Taper::Linear, nullptr},
        {33, "Osc2 Wave", "Units", Type::Int, 0, 17, 1, Taper::Linear, nullptr},
        {34, "TEST", "Units", Type::Double, 1, 5, 3, Taper::VoltOctave, nullptr},
        {35, "Osc 1 Cents", "Units", Type::Double, -50, 50, 0, Taper::Linear, nullptr},
        {36, "Osc1 Oct", "Units", Type::Int, -2, 2, 0, Taper::Linear, nullptr},
        {37, "Osc3 Cents", "Units", Type::Double, -50, 50, 0, Taper::Linear, nullptr},
        {38, "Osc3 Oct", "Units", Type::Int, -2, 2, 0, Taper::Linear, nullptr},
        {39, "Osc1 Semi", "Units", Type::Int, -12, 12, 0, Taper::Linear, nullptr},
        {40, "Osc2 Semi", "Units", Type::Int, -12, 12, 0, Taper::Linear, nullptr},
        {41, "Osc3 Semi", "Units", Type::Int, -12, 12, 0, Taper::Linear, nullptr},
        {42, "Osc3 Waveform", "Units", Type::Int, 0, 17, 1, Taper::Linear, nullptr},
        {43, "Osc1 Mod", "Units", Type::Double, 0, 1, 0, Taper::Linear, nullptr},
        {44, "Osc3 Mod2", "Units", Type::Int, 1, 20, 1, Taper::Linear, nullptr},
        {45, "Osc2 Mod2", "Units", Type::Int, 1, 20, 1, Taper::Linear, nullptr},
        {46, "Filter1 Type", "Units", Type::Int, 0, 8, 1, Taper::Linear, nullptr},
        {47, "Filter2 Type", "Units", Type::Int, 0, 8, 0, Taper::Linear, nullptr},
        {48, "Osc 1 Type Enum", "Units", Type::Enum, 0, 5, 1, Taper::Linear, kOscTypes},
        {49, "Osc1WaveEnum", "Units", Type::Enum, 0, 34, 0, Taper::Linear, kWaveforms},
        {50, "Osc2WaveEnum", "Units", Type::Enum, 0, 34, 0, Taper::Linear, kWaveforms},
        {51, "Osc3WaveEnum", "Units", Type::Enum, 0, 34, 0, Taper::Linear, kWaveforms},
        {52, "Filter 1 Type Enum", "Units", Type::Enum, 0, 8, 1, Taper::Linear, kFilterTypes},
        {53, "Filter 2 Type Enum", "Units", Type::Enum, 0, 8, 0, Taper::Linear, kFilterTypes},
        {54, "osc1fil1Enum", "Units", Type::Enum, 0, 1, 1, Taper::Linear, kOffOn},
        {55, "osc2fil1Enum", "Units", Type::Enum, 0, 1, 1, Taper::Linear, kOffOn},
        {56, "osc3fil1Enum", "Units", Type::Enum, 0, 1, 1, Taper::Linear, kOffOn},
        {57, "osc1fil2Enum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOffOn},
        {58, "osc2fil2Enum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOffOn},
        {59, "osc3fil2Enum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOffOn},
        {60, "fil1fil2Enum", "Units", Type::Enum, 0, 1, 1, Taper::Linear, kOffOn},
        {61, "ChorusOnEnum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOffOn},
        {62, "DelayOnEnum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOffOn},
        {63, "fil1AmpEnum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOffOn},
        {64, "fil2AmpEnum", "Units", Type::Enum, 0, 1, 1, Taper::Linear, kOffOn},
        {65, "osc1VoldB", "Units", Type::Double, -60, 12, 0, Taper::Linear, nullptr},
        {66, "osc2VoldB", "Units", Type::Double, -60, 12, 0, Taper::Linear, nullptr},
        {67, "osc3VoldB", "Units", Type::Double, -60, 12, 0, Taper::Linear, nullptr},
        {68, "fil1DrivedB", "Units", Type::Double, -40, 12, 0, Taper::Linear, nullptr},
        {69, "fil2DrivedB", "Units", Type::Double, -40, 12, 0, Taper::Linear, nullptr},
        {70, "ampGaindB", "Units", Type::Double, -62, 12, 0, Taper::Linear, nullptr},
        {71, "randEnum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOffOn},
        {72, "osc3CarRatioEnum", "Units", Type::Enum, 0, 16, 0, Taper::Linear, kRatios},
        {73, "osc3ModRatioEnum", "Units", Type::Enum, 0, 16, 0, Taper::Linear, kRatios},
        {74, "mod1Amount", "Units", Type::Double, -1, 1, 0, Taper::Linear, nullptr},
        {75, "mod1DestEnum", "Units", Type::Enum, 0, 27, 0, Taper::Linear, kModDests},
        {76, "mod1SourceEnum", "Units", Type::Enum, 0, 14, 0, Taper::Linear, kModSources},
        {77, "LFO1Rate", "Hz", Type::Double, 0.1, 20, 1, Taper::VoltOctave, nullptr},
        {78, "LFO2Rate", "Hz", Type::Double, 0.1, 20, 1, Taper::VoltOctave, nullptr},
        {79, "LFO1WaveEnum", "Units", Type::Enum, 0, 11, 0, Taper::Linear, kLfoWaves},
        {80, "LFO2WaveEnum", "Units", Type::Enum, 0, 11, 0, Taper::Linear, kLfoWaves},
        {81, "X", "Units", Type::Double, 0, 1, 0, Taper::Linear, nullptr},
        {82, "Y", "Units", Type::Double, 0, 1, 0, Taper::Linear, nullptr},
        {83, "mod2SourceEnum", "Units", Type::Enum, 0, 14, 0, Taper::Linear, kModSources},
        {84, "mod2DestEnum", "Units", Type::Enum, 0, 27, 0, Taper::Linear, kModDests},
        {85, "mod3SourceEnum", "Units", Type::Enum, 0, 14, 0, Taper::Linear, kModSources},
        {86, "mod3DestEnum", "Units", Type::Enum, 0, 27, 0, Taper::Linear, kModDests},
        {87, "mod4SourceEnum", "Units", Type::Enum, 0, 14, 0, Taper::Linear, kModSources},
        {88, "mod4DestEnum", "Units", Type::Enum, 0, 27, 0, Taper::Linear, kModDests},
        {89, "mod2Amount", "Units", Type::Double, -1, 1, 0, Taper::Linear, nullptr},
        {90, "mod3Amount", "Units", Type::Double, -1, 1, 0, Taper::Linear, nullptr},
        {91, "mod4Amount", "Units", Type::Double, -1, 1, 0, Taper::Linear, nullptr},
        {92, "osc1OperationEum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOperations},
        {93, "Osc 2 Type Enum", "Units", Type::Enum, 0, 5, 0, Taper::Linear, kOscTypes},
        {94, "Osc 3 Type Enum", "Units", Type::Enum, 0, 5, 0, Taper::Linear, kOscTypes},
        {95, "osc2OperationEum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOperations},
        {96, "osc1CarRatioEnum", "Units", Type::Enum, 0, 16, 0, Taper::Linear, kRatios},
        {97, "osc1ModRatioEnum", "Units", Type::Enum, 0, 16, 0, Taper::Linear, kRatios},
        {98, "osc2CarRatioEnum", "Units", Type::Enum, 0, 16, 0, Taper::Linear, kRatios},
        {99, "osc2ModRatioEnum", "Units", Type::Enum, 0, 16, 0, Taper::Linear, kRatios},
        {100, "osc3OperationEum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOperations},
        {101, "Osc1 Mod BIPOL", "Units", Type::Double, 0, 1, 0.5, Taper::Linear, nullptr},
        {102, "Osc2 Mod BIPOL", "Units", Type::Double, 0, 1, 0.5, Taper::Linear, nullptr},
        {103, "Osc3 Mod BIPOL", "Units", Type::Double, 0, 1, 0.5, Taper::Linear, nullptr},
        {104, "Portamento", "Units", Type::Double, 0, 1, 0, Taper::Log, nullptr},
        {105, "mod5SourceEnum", "Units", Type::Enum, 0, 14, 0, Taper::Linear, kModSources},
        {106, "mod5DestEnum", "Units", Type::Enum, 0, 27, 0, Taper::Linear, kModDests},
        {107, "mod5Amount", "Units", Type::Double, -1, 1, 0, Taper::Linear, nullptr},
        {108, "LFO1SyncEnum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOffOn},
        {109, "LFO2SyncEnum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOffOn},
        {110, "LFO1ResetEnum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOffOn},
        {111, "LFO2ResetEnum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOffOn},
        {112, "velocityToGaindB", "Units", Type::Double, 0, 24, 0, Taper::Linear, nullptr},
        {113, "delaySyncEnum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOffOn},
        {114, "LFO1RateSyncedControl", "Units", Type::Int, 0, 17, 10, Taper::Linear, nullptr},
        {115, "LFO2RateSyncedControl", "Units", Type::Int, 0, 17, 10, Taper::Linear, nullptr},
        {116, "loadEnum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOffOn},
        {117, "saveEnum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOffOn},
        {118, "masterVoldB", "dB", Type::Double, -60, 12, -9, Taper::Linear, nullptr},
        {119, "osc1GrainLenth", "", Type::Double, 1, 100, 50, Taper::Linear, nullptr},
        {120, "osc1StartSamplePercent", "Units", Type::Double, 0, 1, 0, Taper::Linear, nullptr},
        {121, "osc1SamplePitch", "Units", Type::Double, -12, 12, 0, Taper::Linear, nullptr},
        {122, "mod1ButtonEnum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOffOn},
        {123, "mod2ButtonEnum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOffOn},
        {124, "mod3ButtonEnum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOffOn},
        {125, "mod4ButtonEnum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOffOn},
        {126, "mod5ButtonEnum", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOffOn},
        {127, "delayTimeSyncedControl", "Units", Type::Int, 0, 8, 6, Taper::Linear, nullptr},
        {128, "osc1WaveEnumReplacer", "Units", Type::Enum, 0, 37, 0, Taper::Linear, kReplacer},
        {129, "InitPatchTest", "Units", Type::Enum, 0, 1, 0, Taper::Linear, kOffOn},
    };
    return rows;
}

inline std::vector<Type> controlTypes()
{
    std::vector<Type> types;
    for (const ControlRow& row : controlRows())
        types.push_back(row.type);
    return types;
}

inline std::vector<std::string> splitItems(const char* text)
{
    std::vector<std::string> items(1);
    for (const char* c = text; *c; ++c)
    {
        if (*c == ',')
            items.emplace_back();
        else
            items.back() += *c;
    }
    return items;
}

inline int rowIndex(const std::string& title)
{
    for (const ControlRow& row : controlRows())
        if (title == row.title)
            return row.index;
    return -1;
}

} // namespace zarn::host::test
