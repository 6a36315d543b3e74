#pragma once
// The constant texts the control catalogue points its descriptors at.

#include <string_view>

namespace zarn::controltext {

// Units texts are padded with spaces to exactly 64 characters; hosts and the
// editor show them as they stand.
inline constexpr char kUnitsUnits[] = "Units                                                           ";
inline constexpr char kUnitsSeconds[] = "s                                                               ";
inline constexpr char kUnitsHertz[] = "Hz                                                              ";
inline constexpr char kUnitsDecibels[] = "dB                                                              ";
inline constexpr char kUnitsBlank[] = "                                                                ";

// Item texts: comma-separated, item k is the enum value k. Controls that are
// not enumerations carry kItemsNone (except the three synced-division ints).
inline constexpr char kItemsNone[] = "SEL1,SEL2,SEL3";
inline constexpr char kItemsOscillatorTypes[] = "None,Wavetable,Arithmetic,Multi,FM,Noise";
inline constexpr char kItemsFilterTypes[] = "Bypass,LP24,LP12,BP24,BP12,HP24,HP12,Comb1,Comb2";
inline constexpr char kItemsOffOn[] = "OFF,ON";
inline constexpr char kItemsOperations[] = "Subtract,Multiply";
inline constexpr char kItemsWaveforms[] =
    "Saw,Sine,Square,Triangle,FatSaw,Organ,Piano,Cello,EBass,Glass,Aah,Uuh,Male,TriQuad,"
    "Bags,ToyBox,Sharp,NoBass,BarbedWire,Rip1,Rip2,Rip3,Rip4,Harmonics1,Harmonics2,"
    "Additive1,Additive2,Additive3,Additive4,Additive5,Additive6,Additive7,Additive8,"
    "Additive9,Additive10";
inline constexpr char kItemsRatios[] =
    "One,Two,Three,Four,Five,Six,Seven,Eight,Nine,Ten,Eleven,Twelve,Thirteen,Fourteen,"
    "Fifteen,Sixteen,Pi";
inline constexpr char kItemsModSources[] =
    "Source,Osc1,Osc2,Osc3,Filter1Out,Filter2Out,AmpEnv,FilterEnv,LFO1,LFO2,MIDINote,"
    "Velocity,X,Y,Constant";
inline constexpr char kItemsModDestinations[] =
    "Dest,Osc1Pitch,Osc2Pitch,Osc3Pitch,Osc1Mod,Osc2Mod,Osc3Mod,Osc1Vol,Osc2Vol,Osc3Vol,"
    "Filter1Freq,Filter2Freq,Filter1Res,Filter2Res,Filter1Drive,Filter2Drive,AmpGain,"
    "AmpPan,ChorusRate,ChorusAmount,ChorusDryWet,DelayTime,DelayFeedback,DelayHPFreq,"
    "DelayDryWet,MasterVol,LFO1Rate,LFO2Rate";
inline constexpr char kItemsLfoWaveforms[] =
    "SINE,TRIANGLE,SQUARE,SAW,Step3,Step4,Step6,Step8,Pyramid4,Pyramid6,Pyramid8,Pyramid16";
inline constexpr char kItemsLfoDivisions[] =
    "FourOverOne,ThreeOverOne,TwoOverOne,SevenOverFour,SixOverFour,FiveOverFour,"
    "FourOverFour,ThreeOverFour,TwoOverFour,ThreeOverEight,OneOverFour,ThreeOverSixteen,"
    "TwoOverEightTri,OneOverEight,OneOverEightTri,OneOverSixteen,OneOverSixteenTri,"
    "OneOverThirtytwo";
inline constexpr char kItemsDelayDivisions[] =
    "dThreeOverEight,dOneOverFour,dThreeOverSixteen,dTwoOverEightTri,dOneOverEight,"
    "dOneOverEightTri,dOneOverSixteen,dOneOverSixteenTri,dOneOverThirtytwo";
inline constexpr char kItemsWaveformReplacer[] =
    "Sa,Si,Tr,Cust1,Cust2,Cust3,Cust4,Cust5,Cust6,Cust7,Cust8,Cust9,Cust10,Cust11,Cust12,"
    "Cust13,Cust14,Cust15,Cust16,Cust17,Cust18,Cust19,Cust20,Cust21,Cust22,Cust23,Cust24,"
    "Cust25,Cust26,Cust27,Cust28,Cust29,Cust30,Cust31,Cust32,Cust33,Cust34,Cust35";

// The number of items in an item text.
constexpr int itemCount(const char* items)
{
    int count = 1;
    for (; *items != '\0'; ++items)
        count += *items == ',' ? 1 : 0;
    return count;
}

// Item `index` of an item text (empty past the last). A plain walk over the characters: the
// sanitizer builds cannot take string_view::find in a constant expression.
constexpr std::string_view itemText(const char* items, int index)
{
    const char* start = items;
    for (int i = 0; i < index; ++i)
    {
        while (*start != ',' && *start != '\0')
            ++start;
        if (*start == '\0')
            return {};
        ++start;
    }
    const char* end = start;
    while (*end != ',' && *end != '\0')
        ++end;
    return std::string_view(start, static_cast<size_t>(end - start));
}

} // namespace zarn::controltext
