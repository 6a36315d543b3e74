#include "wavetables/WaveTableBank.h"

#include "wavetables/CoefficientData.h"
#include "wavetables/TableSet.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kOrganPair = 6;

using Coefficients = double[CWaveTableBank::kNumCoefficientArrays][CWaveTableBank::kMaxHarmonic + 1];

// The product's spectra, built on the first call and shared by every bank of the process.
const Coefficients& productCoefficients()
{
    static const Coefficients& built = []() -> const Coefficients& {
        static Coefficients c = {};
        for (int pair = 0; pair < CWaveTableBank::kNumPairs; ++pair)
        {
            const zarn::wavetables::PairTerms& stored = zarn::wavetables::kStoredPairs[pair];
            for (int i = 0; i < stored.count; ++i)
            {
                const zarn::wavetables::HarmonicTerm& term = stored.terms[i];
                c[2 * pair][term.harmonic] = term.cosine;
                c[2 * pair + 1][term.harmonic] = term.sine;
            }
        }
        // "Organ": an octave series, B[n] = 1/n at n = 1, 2, 4, ... 512.
        for (int n = 1; n < CWaveTableBank::kMaxHarmonic; n *= 2)
            c[2 * kOrganPair + 1][n] = 1.0 / n;
        return c;
    }();
    return built;
}

// One period of sin, the same for every bank: computed once per process.
const double* sinePeriod()
{
    static const struct Period
    {
        double values[CWaveTableBank::kTableSize];
        Period()
        {
            for (int j = 0; j < CWaveTableBank::kTableSize; ++j)
                values[j] = std::sin((static_cast<double>(j) / CWaveTableBank::kTableSize) * (2.0 * kPi));
        }
    } period;
    return period.values;
}

} // namespace

// ---- instance-creating (UI) thread ----

CWaveTableBank::CWaveTableBank() : coefficients(productCoefficients()) {}

double (*CWaveTableBank::editCoefficients())[kMaxHarmonic + 1]
{
    if (ownCoefficients == nullptr)
    {
        ownCoefficients = std::make_unique<double[][kMaxHarmonic + 1]>(kNumCoefficientArrays);
        std::memcpy(ownCoefficients.get(), coefficients, sizeof(Coefficients));
        coefficients = ownCoefficients.get();
    }
    return ownCoefficients.get();
}

CWaveTableBank::~CWaveTableBank()
{
    release();
}

void CWaveTableBank::build(double rate)
{
    release();
    sampleRate = rate;
    std::memcpy(sineTable, sinePeriod(), sizeof sineTable);

    // The product's spectra never change; a bank's own copy may, so its key is compared.
    const bool fixed = coefficients == productCoefficients();
    shared =
        zarn::wavetables::acquireTableSet(*reinterpret_cast<const Coefficients*>(coefficients), rate, fixed);
    if (shared == nullptr)
        return;
    for (int w = 0; w < kNumWaveforms; ++w)
    {
        for (int b = 0; b < kNumBands; ++b)
            tables[w][b] = shared->samples[w][b];
    }
}

void CWaveTableBank::release()
{
    for (int b = 0; b < kNumBands; ++b)
    {
        for (int w = 0; w < kNumWaveforms; ++w)
            tables[w][b] = nullptr;
    }
    zarn::wavetables::releaseTableSet(shared);
    shared = nullptr;
}

int CWaveTableBank::harmonicCount(double rate, int band)
{
    double top = kLowestBandTop;
    for (int b = 0; b < band; ++b)
        top *= kBandRatio;
    const double count = rate * 0.5 / top - 1.0;
    if (!(count >= 1.0)) // also a NaN rate: no harmonics
        return 0;
    // The coefficient arrays end at harmonic 800 (reached at 44,100 Hz in band 0).
    if (count >= kMaxHarmonic)
        return kMaxHarmonic;
    return static_cast<int>(count);
}
