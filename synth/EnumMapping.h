#pragma once
// Item index of an enumeration control -> the value the engine works with.
//
// Every table has a fallback row for values outside its item list: patch files are read
// as plain numbers and the random patch draws beyond some lists (oscillator type 6,
// LFO shapes 12..16), so such values are inputs to map, not errors to report.

#include <cstdint>

namespace zarn {

// Oscillator slot type of "None,Wavetable,Arithmetic,Multi,FM,Noise":
// 0 none, 1 wavetable, 2 four-oscillator stack, 3 FM, 4 noise.
int oscSlotTypeForItem(uint32_t item);

// Table row of the 35 oscillator waveform items (row 0 is the sine).
int oscTableRowForItem(uint32_t item);

// Table row of the 12 LFO shape items.
int lfoTableRowForItem(uint32_t item);

// Frequency ratio of the 17 FM ratio items ("One".."Sixteen", "Pi").
double fmRatioForItem(uint32_t item);

// Filter type 0..8 of "Bypass,LP24,LP12,BP24,BP12,HP24,HP12,Comb1,Comb2".
int filterTypeForItem(uint32_t item);

// Read mode a wavetable slot gets from its type and operation items.
enum class WaveReadMode
{
    kKeep,
    kPlain,
    kDifference,
    kProduct
};
WaveReadMode waveReadModeForItems(uint32_t typeItem, uint32_t operationItem);

} // namespace zarn
