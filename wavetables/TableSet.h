#pragma once
// Process-wide store of built wavetables, shared by every bank built from the same
// coefficients at the same rate. Reference-counted under one mutex; only instance
// creation and destruction (never the audio thread) come here.
#include "wavetables/WaveTableBank.h"

namespace zarn::wavetables {

using CoefficientArrays = double[CWaveTableBank::kNumCoefficientArrays][CWaveTableBank::kMaxHarmonic + 1];

struct TableSet
{
    double rate = 0.0;
    int references = 0;
    TableSet* next = nullptr;
    CoefficientArrays coefficients; // what the tables were built from: the sharing key
    // The caller's array when it never changes (the product's spectra): the same address
    // is then the same key, with no compare of its 550 KB.
    const CoefficientArrays* fixedSource = nullptr;
    // Build scratch: running cosine and sine sums of each coefficient pair over half a period.
    static constexpr int kHalfSpan = CWaveTableBank::kTableSize / 2 + 2;
    struct HalfSums
    {
        double cosine[kHalfSpan] = {};
        double sine[kHalfSpan] = {};
    };
    HalfSums halfSums[CWaveTableBank::kNumPairs];
    double samples[CWaveTableBank::kNumWaveforms][CWaveTableBank::kNumBands][CWaveTableBank::kTableSize];
};

// Returns the set for (coefficients, rate) with one more reference, building it when no
// bank holds it. Null when the set cannot be allocated. `fixed`: the array's values never
// change while the process runs.
TableSet* acquireTableSet(const CoefficientArrays& coefficients, double rate, bool fixed = false);

// Drops one reference; the last one frees the set. Null is ignored.
void releaseTableSet(TableSet* set);

// Number of sets alive in the process (for tests and benchmarks).
int liveTableSetCount();

// From now on a set whose last bank goes stays built, so a host that creates, destroys and
// creates again (scanning, undo, reloading a project) does not rebuild it; one set per rate.
void holdTableSets();
// Frees every held set that no bank uses and ends the hold (module exit). The sets still
// held when the library is unloaded are freed then.
bool releaseHeldTableSets();

// Fills every table of the set from set.coefficients at set.rate.
void buildTables(TableSet& set);

} // namespace zarn::wavetables
