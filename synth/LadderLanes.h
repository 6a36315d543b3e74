#pragma once
// The cutoff steps of four ladders (one filter slot of a group's voices) in AVX2 lanes.

class CMoogLadder;

namespace zarn {

// Each lane takes the steps a ladder's updateFromInputs() takes when its offset moved, from
// the inputs updateInputs() left: the offset's factor (SemitoneCurve), the clamped cutoff,
// its prewarped gain (CPrewarpMemo) and the coefficients (CLadderCoefficients), in their
// order; the results go to the ladders of bits 0..3 of `lanes`. For offsets that differ from
// voice to voice (notes begun apart, each voice's LFO), where the shared memos miss and each
// ladder would run the curves alone. Only where the processor has AVX2.
void updateLadderLanes(CMoogLadder* const (&ladders)[4], unsigned lanes);

} // namespace zarn
