#pragma once
// The synthesizer's band-limited single-cycle waveforms.
//
// 43 hand-made spectra (coefficient pairs: cosine amplitudes A[n] in array 2k, sine
// amplitudes B[n] in array 2k + 1, harmonic n = 1..800) plus a Lanczos-smoothed sawtooth
// (waveform 0) and an odd-harmonic wave (waveform 1) become 45 waveforms x 36 bands of
// 512-sample tables. Band b is meant for fundamentals up to f(b) = 27.5 Hz x 1.189207115^b
// and carries N = int(rate / 2 / f(b) - 1) harmonics:
//     table[l] = sum_{m=1..N} B[m] sin(2 pi l m / 512) + A[m] cos(2 pi l m / 512)
// divided by its largest sample when that is positive.
//
// The tables depend only on the coefficients and the rate, so every bank built for the same
// rate points into one process-wide, reference-counted table set: the first instance pays
// for the build, later ones only take a reference.

#include <memory>

namespace zarn::wavetables {
struct TableSet;
}

class CWaveTableBank
{
public:
    static constexpr int kNumWaveforms = 45;
    static constexpr int kNumBands = 36;
    static constexpr int kTableSize = 512;
    static constexpr int kNumCoefficientArrays = 86;
    static constexpr int kNumPairs = kNumCoefficientArrays / 2;
    static constexpr int kMaxHarmonic = 800; // last index of a coefficient array
    static constexpr double kLowestBandTop = 27.5;
    static constexpr double kBandRatio = 1.189207115; // the oscillators' band search uses the same constant

    // ---- instance-creating (UI) thread ----
    CWaveTableBank();  // the product's coefficients, no table pointers yet; cannot fail
    ~CWaveTableBank(); // release()
    CWaveTableBank(const CWaveTableBank&) = delete;
    CWaveTableBank& operator=(const CWaveTableBank&) = delete;

    // Stores the rate, fills sineTable and points every tables[w][b] at the shared tables
    // for this rate, building them if no other bank holds them. A bank that was built
    // already releases its tables first. Rates of 44,110 Hz and above cap N at 800. If the
    // tables cannot be allocated, every pointer stays null.
    void build(double rate);

    // Drops this bank's reference to its tables and nulls every pointer; the tables are
    // freed with the last reference. Safe on a bank that was never built.
    void release();

    // Harmonic count of a band at a rate, exactly as build computes it (0 when none fit).
    static int harmonicCount(double rate, int band);

    // ---- read-only once built (any thread) ----
    double sampleRate = 0.0;
    double sineTable[kTableSize] = {};
    const double* tables[kNumWaveforms][kNumBands] = {};
    // What build() makes the tables from: the product's own spectra, one copy per process
    // that every bank reads, until editCoefficients() gives this bank a copy of its own.
    const double (*coefficients)[kMaxHarmonic + 1] = nullptr;
    // Instance-creating thread, before build(): this bank's own copy, made on the first call.
    double (*editCoefficients())[kMaxHarmonic + 1];

private:
    zarn::wavetables::TableSet* shared = nullptr;
    std::unique_ptr<double[][kMaxHarmonic + 1]> ownCoefficients;
};
