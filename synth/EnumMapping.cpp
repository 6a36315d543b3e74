/*
 * Turns the item index of each enumeration control into the value the engine uses, through small
 * switches and row tables, each with a fallback for items outside its list.
 * applyEnumerationMapping, stage 3 of the update, applies these to the current control values.
 * Through the settings write it puts the slot types into the wiring and a read mode into every
 * voice's wavetable slots. It also stores the table rows and filter types in members and fills the
 * caller's FM ratios.
 */
#include "synth/EnumMapping.h"

#include "synth/VelmorSynthi.h"

#include <array>

namespace zarn {

namespace {

// Row by waveform item: "Saw", "Sine", "Square", "Triangle", "FatSaw", ... "Additive10".
constexpr std::array<int, 35> kOscTableRows = {
    1,  0,  13, 14, 7,  9,  27, 34, 33, 30, 29, 28, 21, 8,  10, 11, 25, 22,
    24, 15, 16, 17, 12, 18, 20, 35, 3,  4,  5,  6,  19, 23, 26, 32, 31,
};

// Row by LFO shape item: "SINE", "TRIANGLE", "SQUARE", "SAW", "Step3" .. "Pyramid16".
constexpr std::array<int, 12> kLfoTableRows = {0, 4, 3, 1, 5, 6, 7, 8, 9, 10, 11, 12};

} // namespace

int oscSlotTypeForItem(uint32_t item)
{
    // Example: item 4 gives slot type 3, and item 6, which the random patch can draw, falls to 0
    // (no oscillator).
    switch (item)
    {
    case 1:
    case 2:
        return 1; // "Wavetable" and "Arithmetic" differ only in read mode
    case 3:
        return 2;
    case 4:
        return 3;
    case 5:
        return 4;
    default:
        return 0;
    }
}

int oscTableRowForItem(uint32_t item)
{
    // Any item from 35 on, such as a plain number read from a patch file, gives row 0.
    return item < kOscTableRows.size() ? kOscTableRows[item] : 0;
}

int lfoTableRowForItem(uint32_t item)
{
    return item < kLfoTableRows.size() ? kLfoTableRows[item] : 0;
}

double fmRatioForItem(uint32_t item)
{
    // Items 0 to 15 give a whole ratio one above the item, so item 2 gives 3.0.
    if (item <= 15)
        return static_cast<double>(item + 1);
    if (item == 16)
        return 3.141592653589793;
    return 1.0;
}

int filterTypeForItem(uint32_t item)
{
    // An item above 8 gives filter type 0.
    return item <= 8 ? static_cast<int>(item) : 0;
}

WaveReadMode waveReadModeForItems(uint32_t typeItem, uint32_t operationItem)
{
    // Type 1 reads plain whatever its operation item holds. Type 2 with an operation item above 1
    // also reads plain.
    if (typeItem == 1)
        return WaveReadMode::kPlain;
    if (typeItem != 2)
        return WaveReadMode::kKeep; // other types leave the last arithmetic choice in place
    if (operationItem == 0)
        return WaveReadMode::kDifference;
    if (operationItem == 1)
        return WaveReadMode::kProduct;
    return WaveReadMode::kPlain;
}

} // namespace zarn

// ---- stage 3 of the update: enumerations -> slot types, rows, read modes, ratios, types ----
void CVelmorSynthi::applyEnumerationMapping(const zarn::CSettingsWrite& write, FmRatios& ratios)
{
    using namespace zarn;

    Wiring& wired = wiring.write(write);
    wired.osc1SlotType = oscSlotTypeForItem(osc1TypeEnum);
    wired.osc2SlotType = oscSlotTypeForItem(osc2TypeEnum);
    wired.osc3SlotType = oscSlotTypeForItem(osc3TypeEnum);

    osc1Wave = oscTableRowForItem(osc1WaveEnum);
    osc2Wave = oscTableRowForItem(osc2WaveEnum);
    osc3Wave = oscTableRowForItem(osc3WaveEnum);

    lfo1Waveform = lfoTableRowForItem(LFO1WaveEnum);
    lfo2Waveform = lfoTableRowForItem(LFO2WaveEnum);

    // Each slot's mode depends only on that slot's two items, so it is worked out once and then
    // given to every voice.
    const WaveReadMode modes[CSynthVoice::kOscSlots] = {
        waveReadModeForItems(osc1TypeEnum, osc1OperationEnum),
        waveReadModeForItems(osc2TypeEnum, osc2OperationEnum),
        waveReadModeForItems(osc3TypeEnum, osc3OperationEnum),
    };
    for (int slot = 0; slot < CSynthVoice::kOscSlots; ++slot)
    {
        for (CSynthVoice& voice : voices.write(write))
        {
            CWaveTableOsc& osc = voice.oscSlots[slot].waveTableOsc;
            switch (modes[slot])
            {
            case WaveReadMode::kPlain:
                osc.setPlainMode();
                break;
            case WaveReadMode::kDifference:
                osc.setDifferenceMode();
                break;
            case WaveReadMode::kProduct:
                osc.setProductMode();
                break;
            // The oscillator keeps the read mode an earlier update set.
            case WaveReadMode::kKeep:
                break;
            }
        }
    }

    // Index 0 to 2 is the oscillator slot; the caller owns the ratios.
    ratios.carrier[0] = fmRatioForItem(osc1CarRatioEnum);
    ratios.modulator[0] = fmRatioForItem(osc1ModRatioEnum);
    ratios.carrier[1] = fmRatioForItem(osc2CarRatioEnum);
    ratios.modulator[1] = fmRatioForItem(osc2ModRatioEnum);
    ratios.carrier[2] = fmRatioForItem(osc3CarRatioEnum);
    ratios.modulator[2] = fmRatioForItem(osc3ModRatioEnum);

    fil1TypeControl = filterTypeForItem(fil1TypeEnum);
    fil2TypeControl = filterTypeForItem(fil2TypeEnum);
}
