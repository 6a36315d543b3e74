#pragma once
// The sample of a wavetable oscillator that its owner keeps at unit gain (running, plain
// read mode, amplitude and level 1, no boost), as the stack's inner oscillators and the
// FM operators are. renderSample() multiplies the table value by those three ones; x * 1
// is x for every value a table read gives, so these reads skip the products and return
// the same bits, with the same read-position step.

#include "dsp/WaveTableOsc.h"

namespace zarn {

inline bool atUnitGain(const CWaveTableOsc& osc)
{
    return osc.running && osc.readMode == 0 && osc.amplitudeMod == 1.0 && osc.level == 1.0 && !osc.boostOn;
}

// The table value at a read position (before the phase offset is added).
[[gnu::always_inline]] inline double unitGainSampleAt(const CWaveTableOsc& osc, double position)
{
    return CWaveTableOsc::readTable(osc.currentTable,
                                    CWaveTableOsc::wrapPosition(position + osc.phaseOffset));
}

// renderSample(nullptr) of an oscillator for which atUnitGain holds.
[[gnu::always_inline]] inline double renderAtUnitGain(CWaveTableOsc& osc)
{
    osc.boostGain = 1.0; // what renderSample stores without a boost
    const double p = osc.readPosition;
    const double s = unitGainSampleAt(osc, p);
    osc.readPosition = CWaveTableOsc::wrapPosition(p + osc.tableIncrement);
    return s;
}

} // namespace zarn
