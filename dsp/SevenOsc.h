#pragma once
// Four detuned wavetable oscillators around one note, averaged.
//   r = spread^3 / 36 + 1 (1 .. 37/36, about 47 cents)
//   inner frequencies: f r^1.76403, f r, f, f / r^2.32
// Note-on, glide, the control update and spread modulation all tune by this one rule, so
// a held note's partials stay put whichever of them ran last.
// The inner oscillators are never reset, so their phases drift freely.

#include "dsp/ExpGain.h"
#include "dsp/Oscillator.h"
#include "dsp/WaveTableOsc.h"

#include <emmintrin.h>
#include <initializer_list>

class CSevenOsc : public COscillator
{
public:
    CSevenOsc();
    ~CSevenOsc() override = default;

    void start() override;
    void stop() override;
    void reset() override {} // the inner phases run on across notes
    void update() override { updateInner(); }
    virtual void setInnerSampleRate(double fs);

    void installFirstWaveTable(const double* const* bandSet);
    void installSecondWaveTable(const double* const* bandSet);
    void installWaveTable(const double* const* bandSet, int n);
    void installSineTable(const double* table);
    // Every inner oscillator shares the tables of `prototype` (CWaveTableOsc::shareTablesOf).
    void shareTablesOf(const CWaveTableOsc& prototype);

    // Neither retune calls update(); the next update() applies them.
    void setSpread(double s);
    void setFrequencyAndSpread(float f, double s);
    void setVolumeDb(double dB);
    // The level in dB and its range: modulation moves it no further (zarn::CExpGain::holdWithin).
    void holdModulatedLevel(double levelDb, double lowestDb, double highestDb)
    {
        boost.holdWithin(levelDb, lowestDb, highestDb);
    }

    // ---- audio thread: no allocation, no lock, no I/O ----
    double render(double* quadrature) override { return renderSample(quadrature); }
    void applySpreadMod();
    // The bodies of update() and render(), non-virtual so the voice loop inlines them.
    void updateInner();
    double renderSample(double* quadrature);

    // The inner oscillators as four lanes of one block over a run of frames (AVX2 only:
    // the caller checks the processor). enterLanes() takes their per-frame fields into the
    // block, or returns false with nothing taken where the stack is not in the state the
    // lanes keep (running, plain ratio-tuned inners, no spread route, each band chosen for
    // the stack's table). renderLaneFrame() then stands for updateInner() (when retune) and
    // renderSample() of one frame, each lane taking the scalar steps in their order, and
    // leaveLanes() hands the fields back. In between nothing else touches the inners but
    // the glide's setFrequencyAndSpread(), followed by a frame with baseMoved.
    bool enterLanes();
    void leaveLanes();
    double renderLaneFrame(bool retune, bool baseMoved);
    bool inLanes = false;

    double spread = 0.0;
    double volume = 1.0;
    bool spreadModOn = false;
    double spreadMod = 0.0;
    double boostGain = 1.0;
    CWaveTableOsc inner1; // upper, larger detune
    CWaveTableOsc inner2; // upper, smaller detune
    CWaveTableOsc inner3; // on the note
    CWaveTableOsc inner4; // lower
    int32_t tableNumber = 0;

private:
    bool innersRatioTuned() const;
    void retuneInnersByRatio();
    bool innersPlain() const;
    bool renderInnersPlain(double (&out)[4]);
    void detuneForSpread(double s);
    void refreshSpreadFactors(double x);

    // The lanes' rare turns, out of line: positions past the table's end, a new band, a read
    // outside the table (each lane then takes the scalar steps).
    [[gnu::noinline, gnu::cold]] void wrapLanePositions();
    [[gnu::noinline, gnu::cold]] void rechooseBands(int settled);
    [[gnu::noinline, gnu::cold]] double renderOutsideTable();
    // renderLaneFrame()'s steps in lanes, after its scalar ones.
    [[gnu::target("avx2")]] double renderLanes(bool retune, bool baseMoved);
    void loadLaneBand(int lane);
    void storeLanes(int lane);
    void reloadLanes(int lane);
    CWaveTableOsc* inner(int lane)
    {
        return lane == 0 ? &inner1 : lane == 1 ? &inner2 : lane == 2 ? &inner3 : &inner4;
    }

    struct alignas(32) LaneBlock
    {
        double position[4];
        double tableIncrement[4];
        double phaseIncrement[4];
        double frequency[4];
        double chosenFrequency[4];
        double scaledBase[4]; // frequencyRatio * baseFrequency
        double linearFm[4];
        double sampleRate[4];
        double phaseOffset[4];
        double amplitudeMod[4];
        double level[4];
        double bandTop[4];    // threshold of the chosen band; NaN with none chosen
        double bandBottom[4]; // threshold below it; -infinity for the lowest band
        const double* table[4];
        double octaveTerm = 0.0; // the pitch sum's fixed terms, each formed as updateInner forms it
        double semitoneTerm = 0.0;
        double centsTerm = 0.0;
        double factor = 1.0;
        bool retuned = false;
        bool rendered = false;
    } lanes;

    zarn::CExpGain boost{24.0};
    // Last spread and its outer-oscillator factors, so a steady spread costs no power.
    double cachedSpread = 0.0;
    double cachedUpper = 1.0;
    double cachedRatio = 1.0;
    double cachedLower = 1.0;
    // Likewise for the retune that follows the glide (r = 1 gives both powers exactly 1).
    double glideRatio = 1.0;
    double glideUpper = 1.0;
    double glideLower = 1.0;
};

// ---- audio thread: no allocation, no lock, no I/O ----
inline void CSevenOsc::updateInner()
{
    inner1.tableNumber = tableNumber;
    inner2.tableNumber = tableNumber;
    inner3.tableNumber = tableNumber;
    inner4.tableNumber = tableNumber;
    double s =
        60.0 * pitchMod + pitchModSemitones2 + pitchModSemitones + 12 * octave + semitones + cents / 100.0;
    double factor = pitchFactor(s);
    inner1.setRatio(factor);
    inner2.setRatio(factor);
    inner3.setRatio(factor);
    inner4.setRatio(factor);
    if (innersRatioTuned())
    {
        retuneInnersByRatio();
        return;
    }
    inner1.updateTable();
    inner2.updateTable();
    inner3.updateTable();
    inner4.updateTable();
}

inline void CSevenOsc::applySpreadMod()
{
    if (!spreadModOn)
        return;
    double x = spread + spreadMod;
    double f = baseFrequency;
    if (x > 0.0)
    {
        if (x != cachedSpread)
            refreshSpreadFactors(x);
        inner1.baseFrequency = f * cachedUpper;
        inner2.baseFrequency = f * cachedRatio;
        inner3.baseFrequency = f;
        inner4.baseFrequency = f / cachedLower;
    }
    else
    {
        inner1.baseFrequency = f;
        inner2.baseFrequency = f;
        inner3.baseFrequency = f;
        inner4.baseFrequency = f;
    }
    updateInner();
}

inline double CSevenOsc::renderSample(double* quadrature)
{
    applySpreadMod();
    if (!running)
    {
        if (quadrature)
            *quadrature = 0.0;
        return 0.0;
    }
    boostGain = boost.gainFor(boostOn, boostAmount);
    double s[4];
    if (innersPlain() && renderInnersPlain(s))
        return (s[1] + s[0] + s[2] + s[3]) * volume * boostGain * 0.25;
    double s1 = inner1.renderSample(nullptr);
    double s2 = inner2.renderSample(nullptr);
    double s3 = inner3.renderSample(nullptr);
    double s4 = inner4.renderSample(nullptr);
    return (s2 + s1 + s3 + s4) * volume * boostGain * 0.25;
}

// The frame's scalar steps ahead of the lanes: their rare calls (the pitch memo's miss, the
// boost's power) then leave the lanes' function no call on its common path, and so no frame
// to set up (an AVX2 function with a call realigns its stack).
inline double CSevenOsc::renderLaneFrame(bool retune, bool baseMoved)
{
    if (retune)
    {
        // updateInner()'s pitch sum in its order; the voices' shared memo straight away, as
        // each voice's own cache misses in every frame the pitch moves
        const double s = 60.0 * pitchMod + pitchModSemitones2 + pitchModSemitones + lanes.octaveTerm +
                         lanes.semitoneTerm + lanes.centsTerm;
        lanes.factor = sharedPitch ? sharedPitch->factor(s) : pitchFactor(s);
        lanes.retuned = true;
    }
    // renderSample(): the stack's boost
    boostGain = boost.gainFor(boostOn, boostAmount);
    lanes.rendered = true;
    return renderLanes(retune, baseMoved);
}

// The inner oscillators' frequency step two by two in SSE2 lanes, for inners in ratio mode
// with a shape that keeps its mode (as the stack sets them up): each lane takes the
// scalar step's operations in order. The clamps are min/max with the scalar's operand
// order, so a NaN frequency passes both and is then set to +0 as the scalar sets it, and
// a NaN width takes 98.
inline bool CSevenOsc::innersRatioTuned() const
{
    for (const CWaveTableOsc* osc : {&inner1, &inner2, &inner3, &inner4})
        if (!osc->ratioMode || osc->waveform == 6 || osc->waveform == 7)
            return false;
    return true;
}

inline void CSevenOsc::retuneInnersByRatio()
{
    const __m128d highest = _mm_set1_pd(20480.0);
    const __m128d lowest = _mm_set1_pd(-20480.0);
    const __m128d widest = _mm_set1_pd(98.0);
    const __m128d narrowest = _mm_set1_pd(2.0);
    CWaveTableOsc* pairs[2][2] = {{&inner1, &inner2}, {&inner3, &inner4}};
    for (auto& pair : pairs)
    {
        CWaveTableOsc& a = *pair[0];
        CWaveTableOsc& b = *pair[1];
        // frequency = frequencyRatio * baseFrequency * fixedRatio + linearFmHz, clamped
        __m128d f = _mm_mul_pd(_mm_mul_pd(_mm_set_pd(b.frequencyRatio, a.frequencyRatio),
                                          _mm_set_pd(b.baseFrequency, a.baseFrequency)),
                               _mm_set_pd(b.fixedRatio, a.fixedRatio));
        f = _mm_add_pd(f, _mm_set_pd(b.linearFmHz, a.linearFmHz));
        f = _mm_max_pd(lowest, _mm_min_pd(highest, f));
        f = _mm_and_pd(_mm_cmpord_pd(f, f), f);
        const __m128d increment = _mm_div_pd(f, _mm_set_pd(b.sampleRate, a.sampleRate));
        // pulse width = max(min(pulseWidthMod * 96 * 0.5 + pulseWidthControl, 98), 2)
        __m128d w =
            _mm_add_pd(_mm_mul_pd(_mm_mul_pd(_mm_set_pd(b.pulseWidthMod, a.pulseWidthMod), _mm_set1_pd(96.0)),
                                  _mm_set1_pd(0.5)),
                       _mm_set_pd(b.pulseWidthControl, a.pulseWidthControl));
        w = _mm_max_pd(_mm_min_pd(w, widest), narrowest);
        _mm_storel_pd(&a.frequency, f);
        _mm_storeh_pd(&b.frequency, f);
        _mm_storel_pd(&a.phaseIncrement, increment);
        _mm_storeh_pd(&b.phaseIncrement, increment);
        _mm_storel_pd(&a.pulseWidth, w);
        _mm_storeh_pd(&b.pulseWidth, w);
    }
    inner1.settleTable();
    inner2.settleTable();
    inner3.settleTable();
    inner4.settleTable();
}

// The four inner reads two by two in SSE2 lanes: each lane takes the scalar read's steps
// (add, truncate, subtract, single-precision blend, widen, the two gain products) in the
// same order, and an IEEE operation on a lane rounds as the scalar one does. Inner
// oscillators that run in plain mode without boost take this path; the boost gain they
// would store is 1, and its product with a sample changes no bit.
inline bool CSevenOsc::innersPlain() const
{
    const bool running4 = inner1.running & inner2.running & inner3.running & inner4.running;
    const bool boost4 = inner1.boostOn | inner2.boostOn | inner3.boostOn | inner4.boostOn;
    return running4 && !boost4 &&
           (inner1.readMode | inner2.readMode | inner3.readMode | inner4.readMode) == 0;
}

// False, with nothing changed, when a read position lies outside the table (the scalar
// reads then wrap it).
inline bool CSevenOsc::renderInnersPlain(double (&out)[4])
{
    const __m128d zero = _mm_setzero_pd();
    const __m128d size = _mm_set1_pd(CWaveTableOsc::kTableSize);
    const __m128d p01 = _mm_set_pd(inner2.readPosition, inner1.readPosition);
    const __m128d p23 = _mm_set_pd(inner4.readPosition, inner3.readPosition);
    const __m128d x01 = _mm_add_pd(p01, _mm_set_pd(inner2.phaseOffset, inner1.phaseOffset));
    const __m128d x23 = _mm_add_pd(p23, _mm_set_pd(inner4.phaseOffset, inner3.phaseOffset));
    const __m128d inside = _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(x01, zero), _mm_cmplt_pd(x01, size)),
                                      _mm_and_pd(_mm_cmpge_pd(x23, zero), _mm_cmplt_pd(x23, size)));
    if (_mm_movemask_pd(inside) != 3)
        return false;

    // k = (int)x; next = k + 1, 0 past the end; frac = (float)(x - k)
    const __m128i k01 = _mm_cvttpd_epi32(x01);
    const __m128i k23 = _mm_cvttpd_epi32(x23);
    const __m128i k = _mm_unpacklo_epi64(k01, k23);
    __m128i next = _mm_add_epi32(k, _mm_set1_epi32(1));
    next = _mm_andnot_si128(_mm_cmpgt_epi32(next, _mm_set1_epi32(CWaveTableOsc::kTableSize - 1)), next);
    const __m128 frac = _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(x01, _mm_cvtepi32_pd(k01))),
                                      _mm_cvtpd_ps(_mm_sub_pd(x23, _mm_cvtepi32_pd(k23))));
    alignas(16) int32_t at[4];
    alignas(16) int32_t after[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), k);
    _mm_store_si128(reinterpret_cast<__m128i*>(after), next);
    const double* t1 = inner1.currentTable;
    const double* t2 = inner2.currentTable;
    const double* t3 = inner3.currentTable;
    const double* t4 = inner4.currentTable;
    const __m128 here = _mm_movelh_ps(_mm_cvtpd_ps(_mm_set_pd(t2[at[1]], t1[at[0]])),
                                      _mm_cvtpd_ps(_mm_set_pd(t4[at[3]], t3[at[2]])));
    const __m128 there = _mm_movelh_ps(_mm_cvtpd_ps(_mm_set_pd(t2[after[1]], t1[after[0]])),
                                       _mm_cvtpd_ps(_mm_set_pd(t4[after[3]], t3[after[2]])));
    // value = table[next] * frac + (1 - frac) * table[k], in single precision
    const __m128 value =
        _mm_add_ps(_mm_mul_ps(there, frac), _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(1.0f), frac), here));
    __m128d s01 = _mm_cvtps_pd(value);
    __m128d s23 = _mm_cvtps_pd(_mm_movehl_ps(value, value));
    // (s * amplitudeMod) * level
    s01 = _mm_mul_pd(_mm_mul_pd(s01, _mm_set_pd(inner2.amplitudeMod, inner1.amplitudeMod)),
                     _mm_set_pd(inner2.level, inner1.level));
    s23 = _mm_mul_pd(_mm_mul_pd(s23, _mm_set_pd(inner4.amplitudeMod, inner3.amplitudeMod)),
                     _mm_set_pd(inner4.level, inner3.level));
    _mm_storeu_pd(out, s01);
    _mm_storeu_pd(out + 2, s23);

    // step the read positions, wrapped as the scalar read wraps them
    const __m128d n01 = _mm_add_pd(p01, _mm_set_pd(inner2.tableIncrement, inner1.tableIncrement));
    const __m128d n23 = _mm_add_pd(p23, _mm_set_pd(inner4.tableIncrement, inner3.tableIncrement));
    const __m128d stepInside = _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(n01, zero), _mm_cmplt_pd(n01, size)),
                                          _mm_and_pd(_mm_cmpge_pd(n23, zero), _mm_cmplt_pd(n23, size)));
    alignas(16) double stepped[4];
    _mm_store_pd(stepped, n01);
    _mm_store_pd(stepped + 2, n23);
    if (_mm_movemask_pd(stepInside) != 3)
    {
        for (double& position : stepped)
            position = CWaveTableOsc::wrapPosition(position);
    }
    inner1.readPosition = stepped[0];
    inner2.readPosition = stepped[1];
    inner3.readPosition = stepped[2];
    inner4.readPosition = stepped[3];
    inner1.boostGain = 1.0;
    inner2.boostGain = 1.0;
    inner3.boostGain = 1.0;
    inner4.boostGain = 1.0;
    return true;
}
