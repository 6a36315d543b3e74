/*
 * Stacks four wavetable oscillators, detunes them around one note by a ratio taken from the
 * spread, and averages their output, scaled by volume and boost gain. The setters pass each call
 * on to all four inners. The retunes only set each inner's baseFrequency, and the next update
 * applies them. A lane mode copies the inners' per-frame fields into one aligned block:
 * enterLanes() loads it after checking the stack's state, renderLanes() renders all four with
 * AVX2, and leaveLanes() writes the fields back. The rare turns go out of line: a position wrap, a
 * new band, or a read outside the table, which falls back to the inners' own scalar renderSample.
 */
#include "dsp/SevenOsc.h"

#include "dsp/TablePairs.h"

#include <cmath>
#include <immintrin.h>
#include <initializer_list>
#include <limits>

namespace {

double detuneRatio(double x)
{
    // x = 1 gives 37/36 ≈ 1.0278, x = 0.5 gives about 1.0035, and x = 0 gives exactly 1, so all
    // four inners sit on the note.
    return x * x * x / 36.0 + 1.0;
}

} // namespace

CSevenOsc::CSevenOsc()
{
    volume = 1.0;
    spreadModOn = false;
    spreadMod = 0.0;
    boostGain = 1.0;
    boostOn = false;
    boostAmount = 0.0;
    // Ratio mode on every inner is one of the conditions innersRatioTuned(), and through it
    // enterLanes(), require.
    for (CWaveTableOsc* osc : {&inner1, &inner2, &inner3, &inner4})
        osc->ratioMode = true;
    // 0, 0.25, 0.45 and 0.7 of a cycle: the four start spread over the waveform
    inner2.readPosition = 128.0;
    inner3.readPosition = 230.4;
    inner4.readPosition = 358.4;
}

void CSevenOsc::start()
{
    inner1.start();
    inner2.start();
    inner3.start();
    inner4.start();
    running = true;
}

void CSevenOsc::stop()
{
    inner1.stop();
    inner2.stop();
    inner3.stop();
    inner4.stop();
    running = false;
}

void CSevenOsc::setInnerSampleRate(double fs)
{
    inner1.setSampleRate(fs);
    inner2.setSampleRate(fs);
    inner3.setSampleRate(fs);
    inner4.setSampleRate(fs);
}

void CSevenOsc::installFirstWaveTable(const double* const* bandSet)
{
    for (CWaveTableOsc* osc : {&inner1, &inner2, &inner3, &inner4})
        osc->installFirstWaveTable(bandSet);
}

void CSevenOsc::installSecondWaveTable(const double* const* bandSet)
{
    for (CWaveTableOsc* osc : {&inner1, &inner2, &inner3, &inner4})
        osc->installSecondWaveTable(bandSet);
}

void CSevenOsc::installWaveTable(const double* const* bandSet, int n)
{
    for (CWaveTableOsc* osc : {&inner1, &inner2, &inner3, &inner4})
        osc->installWaveTable(bandSet, n);
}

void CSevenOsc::installSineTable(const double* table)
{
    for (CWaveTableOsc* osc : {&inner1, &inner2, &inner3, &inner4})
        osc->installSineTable(table);
}

void CSevenOsc::shareTablesOf(const CWaveTableOsc& prototype)
{
    for (CWaveTableOsc* osc : {&inner1, &inner2, &inner3, &inner4})
        osc->shareTablesOf(prototype);
}

void CSevenOsc::detuneForSpread(double s)
{
    // With f = 440 and s = 1: inner1 ≈ 461.8, inner2 ≈ 452.2, inner3 = 440 and inner4 ≈ 412.9 Hz.
    // f is the baseFrequency already stored, which this method does not change.
    double r = detuneRatio(s);
    double f = baseFrequency;
    inner1.baseFrequency = f * std::pow(r, 1.76403);
    inner2.baseFrequency = f * r;
    inner3.baseFrequency = f;
    inner4.baseFrequency = f / std::pow(r, 2.32);
}

void CSevenOsc::setSpread(double s)
{
    spread = s;
    detuneForSpread(s);
}

void CSevenOsc::setFrequencyAndSpread(float f, double s)
{
    spread = s;
    double r = detuneRatio(s);
    // Unlike setSpread(), this call also replaces baseFrequency with f, so the stack's note
    // follows the glide.
    double fd = f;
    // the glide calls this every sample with the same spread: keep the powers
    if (r != glideRatio)
    {
        glideRatio = r;
        glideUpper = std::pow(r, 1.76403);
        glideLower = std::pow(r, 2.32);
    }
    inner1.baseFrequency = fd * glideUpper;
    inner2.baseFrequency = fd * r;
    inner3.baseFrequency = fd;
    inner4.baseFrequency = fd / glideLower;
    baseFrequency = fd;
}

void CSevenOsc::setVolumeDb(double dB)
{
    // 0 dB gives 1, and -6 dB gives about 0.501.
    volume = std::pow(10.0, dB / 20.0);
}

// ---- audio thread: no allocation, no lock, no I/O ----
void CSevenOsc::refreshSpreadFactors(double x)
{
    // applySpreadMod() compares only cachedSpread, so all three factors must change together with
    // it.
    cachedSpread = x;
    cachedRatio = detuneRatio(x);
    cachedUpper = std::pow(cachedRatio, 1.76403);
    cachedLower = std::pow(cachedRatio, 2.32);
}

// ---- the inners in lanes ----
void CSevenOsc::loadLaneBand(int lane)
{
    const CWaveTableOsc& o = *inner(lane);
    const double* thresholds = zarn::kBandThresholds.value;
    lanes.table[lane] = o.currentTable;
    // A NaN top fails renderLanes()' ordered compare, so a lane with no band chosen always goes to
    // rechooseBands().
    lanes.bandTop[lane] =
        o.chosenBand >= 0 ? thresholds[o.chosenBand] : std::numeric_limits<double>::quiet_NaN();
    // For band 0 the bottom is -infinity, so any finite frequency up to the top stays in that
    // band.
    lanes.bandBottom[lane] =
        o.chosenBand > 0 ? thresholds[o.chosenBand - 1] : -std::numeric_limits<double>::infinity();
}

void CSevenOsc::reloadLanes(int lane)
{
    const CWaveTableOsc& o = *inner(lane);
    lanes.position[lane] = o.readPosition;
    lanes.tableIncrement[lane] = o.tableIncrement;
    lanes.phaseIncrement[lane] = o.phaseIncrement;
    lanes.frequency[lane] = o.frequency;
    lanes.chosenFrequency[lane] = o.chosenFrequency;
    // The product is formed once, in the scalar retune's order (frequencyRatio times
    // baseFrequency, then times fixedRatio), so each lane rounds as the scalar does.
    lanes.scaledBase[lane] = o.frequencyRatio * o.baseFrequency;
    lanes.linearFm[lane] = o.linearFmHz;
    lanes.sampleRate[lane] = o.sampleRate;
    lanes.phaseOffset[lane] = o.phaseOffset;
    lanes.amplitudeMod[lane] = o.amplitudeMod;
    lanes.level[lane] = o.level;
    loadLaneBand(lane);
}

void CSevenOsc::storeLanes(int lane)
{
    CWaveTableOsc& o = *inner(lane);
    o.readPosition = lanes.position[lane];
    o.tableIncrement = lanes.tableIncrement[lane];
    o.phaseIncrement = lanes.phaseIncrement[lane];
    o.frequency = lanes.frequency[lane];
    o.chosenFrequency = lanes.chosenFrequency[lane];
    // renderLaneFrame() sets these flags, so only the fields the lanes stood in for are written
    // back. fixedRatio takes the factor that setRatio() would have stored.
    if (lanes.retuned)
    {
        o.fixedRatio = lanes.factor;
        // as the retune forms it: a NaN width takes 98
        double w = o.pulseWidthMod * 96.0 * 0.5 + o.pulseWidthControl;
        w = (w < 98.0) ? w : 98.0;
        o.pulseWidth = (w > 2.0) ? w : 2.0;
    }
    // renderInnersPlain() stores a boost gain of 1 on each inner every frame; the lanes skip that,
    // so it is stored once here.
    if (lanes.rendered)
        o.boostGain = 1.0;
}

bool CSevenOsc::enterLanes()
{
    // Every check comes before any write, so a false return leaves the block and inLanes as they
    // were.
    if (!running || spreadModOn || !innersRatioTuned() || !innersPlain())
        return false;
    // updateInner() would assign tableNumber to each inner and the lanes skip that step, so each
    // inner must already hold it and have its band chosen for it.
    for (int i = 0; i < 4; ++i)
        if (inner(i)->tableNumber != tableNumber || inner(i)->chosenTableNumber != tableNumber)
            return false;
    for (int i = 0; i < 4; ++i)
        reloadLanes(i);
    // The fixed pitch terms are formed as updateInner() forms them, so renderLaneFrame() sums them
    // in the same order.
    lanes.octaveTerm = 12 * octave;
    lanes.semitoneTerm = semitones;
    lanes.centsTerm = cents / 100.0;
    lanes.retuned = false;
    lanes.rendered = false;
    inLanes = true;
    return true;
}

void CSevenOsc::leaveLanes()
{
    for (int i = 0; i < 4; ++i)
        storeLanes(i);
    inLanes = false;
}

[[gnu::target("avx2")]] double CSevenOsc::renderLanes(bool retune, bool baseMoved)
{
    LaneBlock& b = lanes;
    // A glide's setFrequencyAndSpread() has moved the inners' baseFrequency, so the precomputed
    // products must be refreshed.
    if (baseMoved)
        for (int i = 0; i < 4; ++i)
            b.scaledBase[i] = inner(i)->frequencyRatio * inner(i)->baseFrequency;

    if (retune)
    {
        // updateInner()'s retuneInnersByRatio() and settleTable() lane by lane
        __m256d f = _mm256_mul_pd(_mm256_load_pd(b.scaledBase), _mm256_set1_pd(b.factor));
        f = _mm256_add_pd(f, _mm256_load_pd(b.linearFm));
        f = _mm256_max_pd(_mm256_set1_pd(-kMaxFrequency), _mm256_min_pd(_mm256_set1_pd(kMaxFrequency), f));
        // The ordered compare gives a zero mask for NaN, so a NaN lane becomes +0.
        f = _mm256_and_pd(_mm256_cmp_pd(f, f, _CMP_ORD_Q), f);
        const __m256d increment = _mm256_div_pd(f, _mm256_load_pd(b.sampleRate));
        _mm256_store_pd(b.frequency, f);
        _mm256_store_pd(b.phaseIncrement, increment);
        _mm256_store_pd(b.tableIncrement,
                        _mm256_mul_pd(increment, _mm256_set1_pd(CWaveTableOsc::kTableSize)));

        // the same frequency keeps everything; a new one inside the chosen band keeps the table
        const __m256d chosen = _mm256_load_pd(b.chosenFrequency);
        const __m256d same = _mm256_cmp_pd(f, chosen, _CMP_EQ_OQ);
        const __m256d inBand = _mm256_and_pd(_mm256_cmp_pd(_mm256_load_pd(b.bandTop), f, _CMP_GE_OQ),
                                             _mm256_cmp_pd(_mm256_load_pd(b.bandBottom), f, _CMP_LT_OQ));
        // Lanes whose frequency did not change keep their chosen frequency; every other lane takes
        // f.
        _mm256_store_pd(b.chosenFrequency, _mm256_blendv_pd(f, chosen, same));
        // Bit i stands for lane i and is set when the frequency is unchanged or lies in
        // (bandBottom, bandTop]. 15 means all four keep their table; 13 (binary 1101) sends only
        // lane 1 to rechooseBands().
        const int settled = _mm256_movemask_pd(_mm256_or_pd(same, inBand));
        if (settled != 15)
            rechooseBands(settled);
    }

    // renderSample(): renderInnersPlain() lane by lane
    const __m256d size = _mm256_set1_pd(CWaveTableOsc::kTableSize);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d p = _mm256_load_pd(b.position);
    const __m256d x = _mm256_add_pd(p, _mm256_load_pd(b.phaseOffset));
    // below the last entry, so that no entry after it wraps to the first
    const __m256d inside =
        _mm256_and_pd(_mm256_cmp_pd(x, zero, _CMP_GE_OQ),
                      _mm256_cmp_pd(x, _mm256_set1_pd(CWaveTableOsc::kTableSize - 1), _CMP_LT_OQ));
    if (_mm256_movemask_pd(inside) != 15)
        return renderOutsideTable(); // the scalar reads wrap it

    // step the read positions, wrapped as the scalar read wraps them: a step past the end
    // goes one table back (exactly), any other step outside the table out of line at the end,
    // so that only the finished sample waits across that rare call
    const __m256d n = _mm256_add_pd(p, _mm256_load_pd(b.tableIncrement));
    // At most one table is subtracted: a position half an entry below the end, with an increment
    // of 2, lands at 1.5.
    const __m256d back = _mm256_sub_pd(n, _mm256_and_pd(_mm256_cmp_pd(n, size, _CMP_GE_OQ), size));
    _mm256_store_pd(b.position, back);
    // A lane is outside here after a negative step or after a step that ends a table or more past
    // the end.
    const int stepInside = _mm256_movemask_pd(
        _mm256_and_pd(_mm256_cmp_pd(back, zero, _CMP_GE_OQ), _mm256_cmp_pd(back, size, _CMP_LT_OQ)));

    // k = (int)x, below the last entry; next = k + 1; frac = (float)(x - k)
    const __m128i k = _mm256_cvttpd_epi32(x);
    const __m128 frac = _mm256_cvtpd_ps(_mm256_sub_pd(x, _mm256_cvtepi32_pd(k)));
    __m256d atK;
    __m256d atNext;
    zarn::readTableEntriesBelowLast(b.table, k, atK, atNext);
    const __m128 here = _mm256_cvtpd_ps(atK);
    const __m128 there = _mm256_cvtpd_ps(atNext);
    // value = table[next] * frac + (1 - frac) * table[k], in single precision
    const __m128 value =
        _mm_add_ps(_mm_mul_ps(there, frac), _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(1.0f), frac), here));
    // (s * amplitudeMod) * level
    const __m256d sample = _mm256_mul_pd(
        _mm256_mul_pd(_mm256_cvtps_pd(value), _mm256_load_pd(b.amplitudeMod)), _mm256_load_pd(b.level));
    const __m128d s01 = _mm256_castpd256_pd128(sample);
    const __m128d s23 = _mm256_extractf128_pd(sample, 1);
    const double s0 = _mm_cvtsd_f64(s01);
    const double s1 = _mm_cvtsd_f64(_mm_unpackhi_pd(s01, s01));
    const double s2 = _mm_cvtsd_f64(s23);
    const double s3 = _mm_cvtsd_f64(_mm_unpackhi_pd(s23, s23));
    // The sum runs s1, s0, s2, s3, the same order as renderSample(), so the result matches it bit
    // for bit.
    const double out = (s1 + s0 + s2 + s3) * volume * boostGain * 0.25;

    if (stepInside != 15)
    {
        // The raw sums are stored instead of back, so wrapPosition() sees the same values the
        // scalar read would.
        _mm256_store_pd(b.position, n);
        wrapLanePositions();
    }
    return out;
}

void CSevenOsc::wrapLanePositions()
{
    for (double& position : lanes.position)
        position = CWaveTableOsc::wrapPosition(position);
}

void CSevenOsc::rechooseBands(int settled)
{
    for (int i = 0; i < 4; ++i)
    {
        if (settled & (1 << i))
            continue;
        CWaveTableOsc& o = *inner(i);
        // chooseTable() works from the inner's own frequency, so the lane's new frequency is
        // handed over first. loadLaneBand() then picks up the new table and its thresholds.
        o.frequency = lanes.frequency[i];
        o.chooseTable();
        loadLaneBand(i);
    }
}

double CSevenOsc::renderOutsideTable()
{
    // The inners must hold the lane state, including a retuned fixedRatio, before their scalar
    // reads run.
    for (int i = 0; i < 4; ++i)
        storeLanes(i);
    const double s1 = inner1.renderSample(nullptr);
    const double s2 = inner2.renderSample(nullptr);
    const double s3 = inner3.renderSample(nullptr);
    const double s4 = inner4.renderSample(nullptr);
    // The scalar reads moved and wrapped the positions, so the lanes take them back.
    for (int i = 0; i < 4; ++i)
        lanes.position[i] = inner(i)->readPosition;
    // The order inner2, inner1, inner3, inner4 matches renderLanes()' sum.
    return (s2 + s1 + s3 + s4) * volume * boostGain * 0.25;
}
