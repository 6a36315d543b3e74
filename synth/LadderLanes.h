#pragma once
// The cutoff steps of four ladders (one filter slot of a group's voices) in AVX2 lanes.
// Each lane takes the steps a ladder's updateFromInputs() takes when its offset moved, from
// the inputs updateInputs() left: the offset's factor (SemitoneCurve), the clamped cutoff,
// its prewarped gain (CPrewarpMemo) and the coefficients (CLadderCoefficients), in their
// order; the results go to the ladders of bits 0..3 of `lanes`. For offsets that differ from
// voice to voice (notes begun apart, each voice's LFO), where the shared memos miss and each
// ladder would run the curves alone. Only where the processor has AVX2. (The ladders'
// samples in lanes: LadderSampleLanes, GroupLanes.h.)

class CMoogLadder;

namespace zarn {

// The four ladders' sample periods T = 1 / fs and 2 / T, the prewarp's (CPrewarpMemo), taken
// once for a run of frames.
struct LadderPeriods
{
    alignas(32) double T[4];
    alignas(32) double twoOverT[4];

    void take(CMoogLadder* const (&group)[4]);
};

// The steps in four stages, each waiting on the one before: together one chain of dependent
// steps some two hundred cycles long, which other work put between the stages (the voices'
// oscillators) hides.
class CLadderLaneSteps
{
public:
    // The group's ladders, set one by one before begin(): begin() reads them one by one too,
    // where a copy of the array as one vector would wait for those stores to reach the cache
    // (no store forwards into a wider load). Left uninitialised, as the rest: a frame's
    // render makes one object for each filter slot, begun or not.
    CMoogLadder* ladders[4];

    void begin(unsigned lanes, const LadderPeriods& periods); // the cutoffs
    // The step of ladder 0 alone, a group's lead whose shared steps missed it
    // (CMoogLadder::updateFromSharedSteps): finish() hands it to takeLeadStep.
    void beginLead(const LadderPeriods& periods);
    void prewarp(); // their gains
    void computeCoefficients();
    void finish(); // into the ladders

private:
    unsigned written;
    bool leading;
    alignas(32) double cutoff[4];
    alignas(32) double rate[4];
    const LadderPeriods* period;
    alignas(32) double K[4];
    alignas(32) double g[4];
    alignas(32) double G[4];
    alignas(32) double beta1[4];
    alignas(32) double beta2[4];
    alignas(32) double beta3[4];
    alignas(32) double beta4[4];
    alignas(32) double alpha0[4];
};

// All four stages at once.
void updateLadderLanes(CMoogLadder* const (&ladders)[4], unsigned lanes);

} // namespace zarn
