// The 130 controls in list order. Columns: control id, variable name, display name,
// units, data type, minimum, maximum, default, taper, item text, bound member.
// Names and texts are the product's own, unusual spellings included.

#include "catalogue/ControlTexts.h"
#include "catalogue/SynthCatalogue.h"

namespace zarn {

namespace {

using namespace zarn::controltext;
using V = zarn::CSynthControls;
using P = ControlTaper;
// Rows typed Int bind an int32_t member through the bindControl overload, which is chosen by the
// member's declared type and not by this column. The two must therefore agree for the binding to
// match the row's data type. Int rows are stepped counts: octaves from -2 to 2, semitones from -12
// to 12, the Mod2 amounts from 1 to 20, waveform numbers from 0 to 17, and filter types from 0 to
// 8. Three of them also carry item text: the two LFO synced rates (0 to 17, default 10) and the
// synced delay time (0 to 8, default 6). Item text does not make a row Enum.
constexpr zarn::ControlDataType Int = zarn::kControlInt;
// Exactly one row uses Float: row 0, the VOLUME control bound to the float member a. It runs from
// 0 to 1 on the log taper and defaults to 1. Every other continuous control is Double. A new float
// member therefore also needs this column set to Float, because bindControl fills the float
// pointer from the member's type. The descriptor, though, is built according to this column.
constexpr zarn::ControlDataType Float = zarn::kControlFloat;
// Most continuous controls are Double and bind double members. Their defaults are written exactly
// here. Building the catalogue stores each default in the variable, while the descriptor's initial
// value keeps only its float rounding. So a default such as 0.6 for the amp decay, or 0.001 for
// the attacks, gives an initial value that is not the same double as the variable. The column
// pairs with a taper. kVoltOctave is used where the range spans decades, such as cutoffs from 20
// to 18000 Hz and times from 0.001 to 10 s. The others are linear, apart from two log rows: VOLUME
// and portamento.
constexpr zarn::ControlDataType Double = zarn::kControlDouble;
// Enum names the unsigned data type that list controls use, and each Enum row binds a uint32_t
// member. Its minimum is 0 and its maximum is the item count minus one. For example, the mod
// destinations run from 0 to 27, so their item text needs 28 entries. The waveforms run from 0 to
// 34 for 35 entries, and the waveform replacer from 0 to 37 for 38 entries. The off/on switches
// run from 0 to 1. Changing an item text's length means changing every maximum that refers to it.
constexpr zarn::ControlDataType Enum = zarn::kControlUint;

// clang-format off
constexpr SynthControlRow kRows[] = {
    {0, "a", "VOLUME", kUnitsUnits, Float, 0, 1, 1, P::kLog, kItemsNone, bindControl(&V::a)}, // 0
    {3, "osc2Oct", "Osc2 Oct", kUnitsUnits, Int, -2, 2, 0, P::kLinear, kItemsNone, bindControl(&V::osc2Oct)}, // 1
    {4, "osc2Cents", "Osc2 fine", kUnitsUnits, Double, -50, 50, 0, P::kLinear, kItemsNone, bindControl(&V::osc2Cents)}, // 2
    {8, "osc3ModAmount", "Osc3 Mod", kUnitsUnits, Double, 0, 1, 0, P::kLinear, kItemsNone, bindControl(&V::osc3ModAmount)}, // 3
    {9, "osc1Mod2Amount", "Osc1 Mod2", kUnitsUnits, Int, 1, 20, 1, P::kLinear, kItemsNone, bindControl(&V::osc1Mod2Amount)}, // 4
    {10, "ampEnvAtt", "Attack", kUnitsSeconds, Double, 0.001, 10, 0.001, P::kVoltOctave, kItemsNone, bindControl(&V::ampEnvAtt)}, // 5
    {11, "ampEnvDec", "Decay", kUnitsSeconds, Double, 0.01, 10, 0.6, P::kVoltOctave, kItemsNone, bindControl(&V::ampEnvDec)}, // 6
    {12, "ampEnvSus", "Sustain", kUnitsUnits, Double, 0.001, 1, 0.2, P::kVoltOctave, kItemsNone, bindControl(&V::ampEnvSus)}, // 7
    {13, "ampEnvRel", "Release", kUnitsSeconds, Double, 0.01, 10, 0.1, P::kVoltOctave, kItemsNone, bindControl(&V::ampEnvRel)}, // 8
    {14, "fil1CutoffControl", "Fil 1 Cut", kUnitsUnits, Double, 20, 18000, 1000, P::kVoltOctave, kItemsNone, bindControl(&V::fil1CutoffControl)}, // 9
    {15, "fil1Res", "Fil 1 Res", kUnitsUnits, Double, 0, 1, 0, P::kLinear, kItemsNone, bindControl(&V::fil1Res)}, // 10
    {17, "osc4Vol", "Vol Osc4", kUnitsUnits, Double, 0, 1, 1, P::kLinear, kItemsNone, bindControl(&V::osc4Vol)}, // 11
    {18, "ampGain", "Gain", kUnitsUnits, Double, 0, 1, 1, P::kLinear, kItemsNone, bindControl(&V::ampGain)}, // 12
    {19, "ampPan", "Pan", kUnitsUnits, Double, -1, 1, 0, P::kLinear, kItemsNone, bindControl(&V::ampPan)}, // 13
    {20, "filEnvAtt", "Attack Filter", kUnitsSeconds, Double, 0.001, 10, 0.001, P::kVoltOctave, kItemsNone, bindControl(&V::filEnvAtt)}, // 14
    {21, "filEnvDec", "Decay Filter", kUnitsSeconds, Double, 0.001, 10, 0.6, P::kVoltOctave, kItemsNone, bindControl(&V::filEnvDec)}, // 15
    {22, "filEnvSus", "Sustain Filter", kUnitsUnits, Double, 0.001, 1, 0.2, P::kVoltOctave, kItemsNone, bindControl(&V::filEnvSus)}, // 16
    {23, "filEnvRel", "Release Filter", kUnitsSeconds, Double, 0.01, 10, 0.1, P::kVoltOctave, kItemsNone, bindControl(&V::filEnvRel)}, // 17
    {24, "fil1EnvAmount", "Fil 1 Env", kUnitsUnits, Double, -1, 1, 0, P::kLinear, kItemsNone, bindControl(&V::fil1EnvAmount)}, // 18
    {25, "osc2ModAmount", "Osc2 Mod", kUnitsUnits, Double, 0, 1, 0, P::kLinear, kItemsNone, bindControl(&V::osc2ModAmount)}, // 19
    {26, "delayFeedback", "Delay Feedback", kUnitsUnits, Double, 0, 1, 0.3, P::kLinear, kItemsNone, bindControl(&V::delayFeedback)}, // 20
    {27, "delayDryWet", "Delay DryWet", kUnitsUnits, Double, 0, 1, 0.4, P::kLinear, kItemsNone, bindControl(&V::delayDryWet)}, // 21
    {28, "delayTime", "Delay Time", kUnitsSeconds, Double, 0.01, 1, 0.5, P::kVoltOctave, kItemsNone, bindControl(&V::delayTime)}, // 22
    {29, "delayHPCutoff", "Delay HP", kUnitsHertz, Double, 20, 18000, 20, P::kVoltOctave, kItemsNone, bindControl(&V::delayHPCutoff)}, // 23
    {30, "chorusDelay", "Chous Delay", kUnitsSeconds, Double, 0.001, 0.05, 0.02, P::kLinear, kItemsNone, bindControl(&V::chorusDelay)}, // 24
    {31, "chorusAmount", "Chorus Amount", kUnitsUnits, Double, 0, 1, 0.5, P::kLinear, kItemsNone, bindControl(&V::chorusAmount)}, // 25
    {32, "chorusRate", "Chorus Rate", kUnitsHertz, Double, 0.01, 5, 1, P::kLinear, kItemsNone, bindControl(&V::chorusRate)}, // 26
    {33, "chorusDryWet", "Chorus Dry Wet", kUnitsUnits, Double, 0, 1, 0.4, P::kLinear, kItemsNone, bindControl(&V::chorusDryWet)}, // 27
    {34, "fil2CutoffControl", "Fil 2 Cut", kUnitsHertz, Double, 20, 18000, 1000, P::kVoltOctave, kItemsNone, bindControl(&V::fil2CutoffControl)}, // 28
    {35, "fil2Res", "Fil 2 Res", kUnitsUnits, Double, 0, 1, 0, P::kLinear, kItemsNone, bindControl(&V::fil2Res)}, // 29
    {36, "fil2EnvAmount", "Fil 2 Env", kUnitsUnits, Double, -1, 1, 0, P::kLinear, kItemsNone, bindControl(&V::fil2EnvAmount)}, // 30
    {37, "noiseShelve", "Noise Shelving", kUnitsUnits, Double, -1, 1, 0, P::kLinear, kItemsNone, bindControl(&V::noiseShelve)}, // 31
    {38, "osc1Wave", "Osc1 Wave", kUnitsUnits, Int, 0, 17, 1, P::kLinear, kItemsNone, bindControl(&V::osc1Wave)}, // 32
    {39, "osc2Wave", "Osc2 Wave", kUnitsUnits, Int, 0, 17, 1, P::kLinear, kItemsNone, bindControl(&V::osc2Wave)}, // 33
    {100, "TESTTESTTEST", "TEST", kUnitsUnits, Double, 1, 5, 3, P::kVoltOctave, kItemsNone, bindControl(&V::TESTTESTTEST)}, // 34
    {101, "osc1Cents", "Osc 1 Cents", kUnitsUnits, Double, -50, 50, 0, P::kLinear, kItemsNone, bindControl(&V::osc1Cents)}, // 35
    {102, "osc1Oct", "Osc1 Oct", kUnitsUnits, Int, -2, 2, 0, P::kLinear, kItemsNone, bindControl(&V::osc1Oct)}, // 36
    {103, "osc3Cents", "Osc3 Cents", kUnitsUnits, Double, -50, 50, 0, P::kLinear, kItemsNone, bindControl(&V::osc3Cents)}, // 37
    {104, "osc3Oct", "Osc3 Oct", kUnitsUnits, Int, -2, 2, 0, P::kLinear, kItemsNone, bindControl(&V::osc3Oct)}, // 38
    {105, "osc1Semi", "Osc1 Semi", kUnitsUnits, Int, -12, 12, 0, P::kLinear, kItemsNone, bindControl(&V::osc1Semi)}, // 39
    {106, "osc2Semi", "Osc2 Semi", kUnitsUnits, Int, -12, 12, 0, P::kLinear, kItemsNone, bindControl(&V::osc2Semi)}, // 40
    {107, "osc3Semi", "Osc3 Semi", kUnitsUnits, Int, -12, 12, 0, P::kLinear, kItemsNone, bindControl(&V::osc3Semi)}, // 41
    {108, "osc3Wave", "Osc3 Waveform", kUnitsUnits, Int, 0, 17, 1, P::kLinear, kItemsNone, bindControl(&V::osc3Wave)}, // 42
    {109, "osc1ModAmount", "Osc1 Mod", kUnitsUnits, Double, 0, 1, 0, P::kLinear, kItemsNone, bindControl(&V::osc1ModAmount)}, // 43
    {110, "osc3Mod2Amount", "Osc3 Mod2", kUnitsUnits, Int, 1, 20, 1, P::kLinear, kItemsNone, bindControl(&V::osc3Mod2Amount)}, // 44
    {111, "osc2Mod2Amount", "Osc2 Mod2", kUnitsUnits, Int, 1, 20, 1, P::kLinear, kItemsNone, bindControl(&V::osc2Mod2Amount)}, // 45
    {112, "fil1TypeControl", "Filter1 Type", kUnitsUnits, Int, 0, 8, 1, P::kLinear, kItemsNone, bindControl(&V::fil1TypeControl)}, // 46
    {113, "fil2TypeControl", "Filter2 Type", kUnitsUnits, Int, 0, 8, 0, P::kLinear, kItemsNone, bindControl(&V::fil2TypeControl)}, // 47
    {114, "osc1TypeEnum", "Osc 1 Type Enum", kUnitsUnits, Enum, 0, 5, 1, P::kLinear, kItemsOscillatorTypes, bindControl(&V::osc1TypeEnum)}, // 48
    {115, "osc1WaveEnum", "Osc1WaveEnum", kUnitsUnits, Enum, 0, 34, 0, P::kLinear, kItemsWaveforms, bindControl(&V::osc1WaveEnum)}, // 49
    {116, "osc2WaveEnum", "Osc2WaveEnum", kUnitsUnits, Enum, 0, 34, 0, P::kLinear, kItemsWaveforms, bindControl(&V::osc2WaveEnum)}, // 50
    {117, "osc3WaveEnum", "Osc3WaveEnum", kUnitsUnits, Enum, 0, 34, 0, P::kLinear, kItemsWaveforms, bindControl(&V::osc3WaveEnum)}, // 51
    {118, "fil1TypeEnum", "Filter 1 Type Enum", kUnitsUnits, Enum, 0, 8, 1, P::kLinear, kItemsFilterTypes, bindControl(&V::fil1TypeEnum)}, // 52
    {119, "fil2TypeEnum", "Filter 2 Type Enum", kUnitsUnits, Enum, 0, 8, 0, P::kLinear, kItemsFilterTypes, bindControl(&V::fil2TypeEnum)}, // 53
    {120, "osc1Fil1Enum", "osc1fil1Enum", kUnitsUnits, Enum, 0, 1, 1, P::kLinear, kItemsOffOn, bindControl(&V::osc1Fil1Enum)}, // 54
    {121, "osc2Fil1Enum", "osc2fil1Enum", kUnitsUnits, Enum, 0, 1, 1, P::kLinear, kItemsOffOn, bindControl(&V::osc2Fil1Enum)}, // 55
    {122, "osc3Fil1Enum", "osc3fil1Enum", kUnitsUnits, Enum, 0, 1, 1, P::kLinear, kItemsOffOn, bindControl(&V::osc3Fil1Enum)}, // 56
    {123, "osc1Fil2Enum", "osc1fil2Enum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOffOn, bindControl(&V::osc1Fil2Enum)}, // 57
    {124, "osc2Fil2Enum", "osc2fil2Enum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOffOn, bindControl(&V::osc2Fil2Enum)}, // 58
    {125, "osc3Fil2Enum", "osc3fil2Enum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOffOn, bindControl(&V::osc3Fil2Enum)}, // 59
    {126, "fil1Fil2Enum", "fil1fil2Enum", kUnitsUnits, Enum, 0, 1, 1, P::kLinear, kItemsOffOn, bindControl(&V::fil1Fil2Enum)}, // 60
    {127, "chorusOnEnum", "ChorusOnEnum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOffOn, bindControl(&V::chorusOnEnum)}, // 61
    {128, "delayOnEnum", "DelayOnEnum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOffOn, bindControl(&V::delayOnEnum)}, // 62
    {129, "fil1AmpEnum", "fil1AmpEnum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOffOn, bindControl(&V::fil1AmpEnum)}, // 63
    {130, "fil2AmpEnum", "fil2AmpEnum", kUnitsUnits, Enum, 0, 1, 1, P::kLinear, kItemsOffOn, bindControl(&V::fil2AmpEnum)}, // 64
    {131, "osc1VoldB", "osc1VoldB", kUnitsUnits, Double, -60, 12, 0, P::kLinear, kItemsNone, bindControl(&V::osc1VoldB)}, // 65
    {132, "osc2VoldB", "osc2VoldB", kUnitsUnits, Double, -60, 12, 0, P::kLinear, kItemsNone, bindControl(&V::osc2VoldB)}, // 66
    {133, "osc3VoldB", "osc3VoldB", kUnitsUnits, Double, -60, 12, 0, P::kLinear, kItemsNone, bindControl(&V::osc3VoldB)}, // 67
    {134, "fil1DrivedB", "fil1DrivedB", kUnitsUnits, Double, -40, 12, 0, P::kLinear, kItemsNone, bindControl(&V::fil1DrivedB)}, // 68
    {135, "fil2DrivedB", "fil2DrivedB", kUnitsUnits, Double, -40, 12, 0, P::kLinear, kItemsNone, bindControl(&V::fil2DrivedB)}, // 69
    {136, "ampGaindB", "ampGaindB", kUnitsUnits, Double, -62, 12, 0, P::kLinear, kItemsNone, bindControl(&V::ampGaindB)}, // 70
    {137, "randEnum", "randEnum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOffOn, bindControl(&V::randEnum)}, // 71
    {138, "osc3CarRatioEnum", "osc3CarRatioEnum", kUnitsUnits, Enum, 0, 16, 0, P::kLinear, kItemsRatios, bindControl(&V::osc3CarRatioEnum)}, // 72
    {139, "osc3ModRatioEnum", "osc3ModRatioEnum", kUnitsUnits, Enum, 0, 16, 0, P::kLinear, kItemsRatios, bindControl(&V::osc3ModRatioEnum)}, // 73
    {140, "mod1Amount", "mod1Amount", kUnitsUnits, Double, -1, 1, 0, P::kLinear, kItemsNone, bindControl(&V::mod1Amount)}, // 74
    {141, "mod1DestEnum", "mod1DestEnum", kUnitsUnits, Enum, 0, 27, 0, P::kLinear, kItemsModDestinations, bindControl(&V::mod1DestEnum)}, // 75
    {142, "mod1SourceEnum", "mod1SourceEnum", kUnitsUnits, Enum, 0, 14, 0, P::kLinear, kItemsModSources, bindControl(&V::mod1SourceEnum)}, // 76
    {143, "LFO1RateControl", "LFO1Rate", kUnitsHertz, Double, 0.1, 20, 1, P::kVoltOctave, kItemsNone, bindControl(&V::LFO1RateControl)}, // 77
    {144, "LFO2RateControl", "LFO2Rate", kUnitsHertz, Double, 0.1, 20, 1, P::kVoltOctave, kItemsNone, bindControl(&V::LFO2RateControl)}, // 78
    {145, "LFO1WaveEnum", "LFO1WaveEnum", kUnitsUnits, Enum, 0, 11, 0, P::kLinear, kItemsLfoWaveforms, bindControl(&V::LFO1WaveEnum)}, // 79
    {146, "LFO2WaveEnum", "LFO2WaveEnum", kUnitsUnits, Enum, 0, 11, 0, P::kLinear, kItemsLfoWaveforms, bindControl(&V::LFO2WaveEnum)}, // 80
    {147, "xModControl", "X", kUnitsUnits, Double, 0, 1, 0, P::kLinear, kItemsNone, bindControl(&V::xModControl)}, // 81
    {148, "yModControl", "Y", kUnitsUnits, Double, 0, 1, 0, P::kLinear, kItemsNone, bindControl(&V::yModControl)}, // 82
    {149, "mod2SourceEnum", "mod2SourceEnum", kUnitsUnits, Enum, 0, 14, 0, P::kLinear, kItemsModSources, bindControl(&V::mod2SourceEnum)}, // 83
    {150, "mod2DestEnum", "mod2DestEnum", kUnitsUnits, Enum, 0, 27, 0, P::kLinear, kItemsModDestinations, bindControl(&V::mod2DestEnum)}, // 84
    {151, "mod3SourceEnum", "mod3SourceEnum", kUnitsUnits, Enum, 0, 14, 0, P::kLinear, kItemsModSources, bindControl(&V::mod3SourceEnum)}, // 85
    {152, "mod3DestEnum", "mod3DestEnum", kUnitsUnits, Enum, 0, 27, 0, P::kLinear, kItemsModDestinations, bindControl(&V::mod3DestEnum)}, // 86
    {153, "mod4SourceEnum", "mod4SourceEnum", kUnitsUnits, Enum, 0, 14, 0, P::kLinear, kItemsModSources, bindControl(&V::mod4SourceEnum)}, // 87
    {154, "mod4DestEnum", "mod4DestEnum", kUnitsUnits, Enum, 0, 27, 0, P::kLinear, kItemsModDestinations, bindControl(&V::mod4DestEnum)}, // 88
    {155, "mod2Amount", "mod2Amount", kUnitsUnits, Double, -1, 1, 0, P::kLinear, kItemsNone, bindControl(&V::mod2Amount)}, // 89
    {156, "mod3Amount", "mod3Amount", kUnitsUnits, Double, -1, 1, 0, P::kLinear, kItemsNone, bindControl(&V::mod3Amount)}, // 90
    {157, "mod4Amount", "mod4Amount", kUnitsUnits, Double, -1, 1, 0, P::kLinear, kItemsNone, bindControl(&V::mod4Amount)}, // 91
    {158, "osc1OperationEnum", "osc1OperationEum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOperations, bindControl(&V::osc1OperationEnum)}, // 92
    {159, "osc2TypeEnum", "Osc 2 Type Enum", kUnitsUnits, Enum, 0, 5, 0, P::kLinear, kItemsOscillatorTypes, bindControl(&V::osc2TypeEnum)}, // 93
    {160, "osc3TypeEnum", "Osc 3 Type Enum", kUnitsUnits, Enum, 0, 5, 0, P::kLinear, kItemsOscillatorTypes, bindControl(&V::osc3TypeEnum)}, // 94
    {161, "osc2OperationEnum", "osc2OperationEum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOperations, bindControl(&V::osc2OperationEnum)}, // 95
    {162, "osc1CarRatioEnum", "osc1CarRatioEnum", kUnitsUnits, Enum, 0, 16, 0, P::kLinear, kItemsRatios, bindControl(&V::osc1CarRatioEnum)}, // 96
    {163, "osc1ModRatioEnum", "osc1ModRatioEnum", kUnitsUnits, Enum, 0, 16, 0, P::kLinear, kItemsRatios, bindControl(&V::osc1ModRatioEnum)}, // 97
    {164, "osc2CarRatioEnum", "osc2CarRatioEnum", kUnitsUnits, Enum, 0, 16, 0, P::kLinear, kItemsRatios, bindControl(&V::osc2CarRatioEnum)}, // 98
    {165, "osc2ModRatioEnum", "osc2ModRatioEnum", kUnitsUnits, Enum, 0, 16, 0, P::kLinear, kItemsRatios, bindControl(&V::osc2ModRatioEnum)}, // 99
    {166, "osc3OperationEnum", "osc3OperationEum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOperations, bindControl(&V::osc3OperationEnum)}, // 100
    {167, "osc1ModBipolAmount", "Osc1 Mod BIPOL", kUnitsUnits, Double, 0, 1, 0.5, P::kLinear, kItemsNone, bindControl(&V::osc1ModBipolAmount)}, // 101
    {168, "osc2ModBipolAmount", "Osc2 Mod BIPOL", kUnitsUnits, Double, 0, 1, 0.5, P::kLinear, kItemsNone, bindControl(&V::osc2ModBipolAmount)}, // 102
    {169, "osc3ModBipolAmount", "Osc3 Mod BIPOL", kUnitsUnits, Double, 0, 1, 0.5, P::kLinear, kItemsNone, bindControl(&V::osc3ModBipolAmount)}, // 103
    {170, "portamento", "Portamento", kUnitsUnits, Double, 0, 1, 0, P::kLog, kItemsNone, bindControl(&V::portamento)}, // 104
    {171, "mod5SourceEnum", "mod5SourceEnum", kUnitsUnits, Enum, 0, 14, 0, P::kLinear, kItemsModSources, bindControl(&V::mod5SourceEnum)}, // 105
    {172, "mod5DestEnum", "mod5DestEnum", kUnitsUnits, Enum, 0, 27, 0, P::kLinear, kItemsModDestinations, bindControl(&V::mod5DestEnum)}, // 106
    {173, "mod5Amount", "mod5Amount", kUnitsUnits, Double, -1, 1, 0, P::kLinear, kItemsNone, bindControl(&V::mod5Amount)}, // 107
    {174, "LFO1SyncEnum", "LFO1SyncEnum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOffOn, bindControl(&V::LFO1SyncEnum)}, // 108
    {175, "LFO2SyncEnum", "LFO2SyncEnum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOffOn, bindControl(&V::LFO2SyncEnum)}, // 109
    {176, "LFO1ResetEnum", "LFO1ResetEnum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOffOn, bindControl(&V::LFO1ResetEnum)}, // 110
    {177, "LFO2ResetEnum", "LFO2ResetEnum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOffOn, bindControl(&V::LFO2ResetEnum)}, // 111
    {178, "velocityToGaindB", "velocityToGaindB", kUnitsUnits, Double, 0, 24, 0, P::kLinear, kItemsNone, bindControl(&V::velocityToGaindB)}, // 112
    {179, "delaySyncEnum", "delaySyncEnum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOffOn, bindControl(&V::delaySyncEnum)}, // 113
    {180, "LFO1RateSyncedControl", "LFO1RateSyncedControl", kUnitsUnits, Int, 0, 17, 10, P::kLinear, kItemsLfoDivisions, bindControl(&V::LFO1RateSyncedControl)}, // 114
    {181, "LFO2RateSyncedControl", "LFO2RateSyncedControl", kUnitsUnits, Int, 0, 17, 10, P::kLinear, kItemsLfoDivisions, bindControl(&V::LFO2RateSyncedControl)}, // 115
    {182, "loadEnum", "loadEnum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOffOn, bindControl(&V::loadEnum)}, // 116
    {183, "saveEnum", "saveEnum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOffOn, bindControl(&V::saveEnum)}, // 117
    {184, "masterVoldB", "masterVoldB", kUnitsDecibels, Double, -60, 12, -9, P::kLinear, kItemsNone, bindControl(&V::masterVoldB)}, // 118
    {185, "osc1GrainLength", "osc1GrainLenth", kUnitsBlank, Double, 1, 100, 50, P::kLinear, kItemsNone, bindControl(&V::osc1GrainLength)}, // 119
    {186, "osc1StartSamplePercent", "osc1StartSamplePercent", kUnitsUnits, Double, 0, 1, 0, P::kLinear, kItemsNone, bindControl(&V::osc1StartSamplePercent)}, // 120
    {187, "osc1SamplePitch", "osc1SamplePitch", kUnitsUnits, Double, -12, 12, 0, P::kLinear, kItemsNone, bindControl(&V::osc1SamplePitch)}, // 121
    {188, "mod1ButtonEnum", "mod1ButtonEnum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOffOn, bindControl(&V::mod1ButtonEnum)}, // 122
    {189, "mod2ButtonEnum", "mod2ButtonEnum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOffOn, bindControl(&V::mod2ButtonEnum)}, // 123
    {190, "mod3ButtonEnum", "mod3ButtonEnum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOffOn, bindControl(&V::mod3ButtonEnum)}, // 124
    {191, "mod4ButtonEnum", "mod4ButtonEnum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOffOn, bindControl(&V::mod4ButtonEnum)}, // 125
    {192, "mod5ButtonEnum", "mod5ButtonEnum", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOffOn, bindControl(&V::mod5ButtonEnum)}, // 126
    {193, "delayTimeSyncedControl", "delayTimeSyncedControl", kUnitsUnits, Int, 0, 8, 6, P::kLinear, kItemsDelayDivisions, bindControl(&V::delayTimeSyncedControl)}, // 127
    {194, "osc1WaveEnumReplacer", "osc1WaveEnumReplacer", kUnitsUnits, Enum, 0, 37, 0, P::kLinear, kItemsWaveformReplacer, bindControl(&V::osc1WaveEnumReplacer)}, // 128
    {195, "initPatchTest", "InitPatchTest", kUnitsUnits, Enum, 0, 1, 0, P::kLinear, kItemsOffOn, bindControl(&V::initPatchTest)}, // 129
};
// clang-format on

static_assert(sizeof(kRows) / sizeof(kRows[0]) == kSynthControlCount);

} // namespace

// Returns the whole table in list order, 130 rows as the static_assert checks. A row's index is
// its host parameter id, GUI tag and state slot. The control id is a separate column and is not
// contiguous: row 1 has id 3, row 34 has id 100, and rows 35 onward run from 101 to 195. Code that
// starts from a controlId must therefore search the rows rather than index by the id. The table is
// constexpr and holds only string literals and member pointers, so it is constant-initialized. It
// can be read for range clamping before any list is built.
std::span<const SynthControlRow> synthControlRows()
{
    // The array converts to a span of const rows whose size is deduced from the array. Nothing is
    // copied: the span points into the static table, so it stays valid for the life of the
    // program. Reordering or inserting rows here shifts the index of every later row. That index
    // is its parameter id and state slot, so saved host state and GUI tags then address different
    // controls.
    return kRows;
}

} // namespace zarn
