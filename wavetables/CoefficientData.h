#pragma once
// The stored harmonic spectra of the coefficient pairs, as written by tools/wavegen.
// Only non-zero harmonics are listed; every other entry of a pair's arrays is 0.

namespace zarn::wavetables {

struct HarmonicTerm
{
    short harmonic; // 1..800
    double cosine;  // A[n]
    double sine;    // B[n]
};

struct PairTerms
{
    const HarmonicTerm* terms;
    int count;
};

// One entry per coefficient pair 0..42. Pair 6 is empty: the bank generates it.
extern const PairTerms kStoredPairs[43];

} // namespace zarn::wavetables
