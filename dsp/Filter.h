#pragma once
// Base of the voice and delay filters: the requested cutoff, the sample rate, a response
// selector and a cutoff modulation in semitones. update() forms
//   cutoff = cutoffControl * 2^(cutoffModSemitones / 12), clamped to 20..18000 Hz
// and, at low sample rates, to 0.45 of the rate so tan() stays below its pole.
// Filters are held by value; nothing deletes one through a Cfilter pointer.

#include "dsp/CurveMemo.h"

#include <cstdint>

class Cfilter
{
public:
    virtual void setSampleRate(double fs) { sampleRate = fs; } // effective at next update()
    virtual double process(double x) = 0;
    virtual void reset() {}
    virtual void emptyHook() {}
    virtual void update() { updateCutoff(); }

    double cutoffControl = 1000.0; // Hz
    int32_t filterType = 0;
    double sampleRate = 44100.0;
    double cutoff = 1000.0; // Hz, effective
    double cutoffModSemitones = 0.0;
    // Owner's setup: memos shared with the same filter of the other voices (may be null).
    zarn::CCutoffMemo* sharedModFactor = nullptr;
    zarn::CPrewarpMemo* sharedPrewarp = nullptr;

    static constexpr double kMinCutoff = 20.0;
    static constexpr double kMaxCutoff = 18000.0;
    static constexpr double kMaxCutoffOfRate = 0.45;

    // The requested cutoff clamped: for a double or lanes of them.
    template <class V>
    [[gnu::always_inline]] static V limitCutoff(V requested, V rate)
    {
        // a NaN cutoff gets the lowest
        const V c = zarn::greaterOf(zarn::lesserOf(zarn::splat<V>(kMaxCutoff), requested),
                                    zarn::splat<V>(kMinCutoff));
        // below 40 kHz the 18 kHz bound reaches Nyquist, where tan() has its pole
        return zarn::lesserOf(zarn::splat<V>(kMaxCutoffOfRate) * rate, c);
    }

protected:
    ~Cfilter() = default;

    // ---- audio thread: no allocation, no lock, no I/O ----
    // The body of update(), non-virtual so the per-sample callers inline it.
    [[gnu::always_inline]] void updateCutoff()
    {
        if (cutoffModSemitones != cachedModSemitones)
            refreshModFactor();
        cutoff = limitCutoff(cutoffControl * cachedModFactor, sampleRate);
    }

    // tan(pi cutoff / fs) by the prewarping steps wd = 2 pi fc, wa = (2/T) tan(wd T/2),
    // g = wa T/2; the tangent runs only when the cutoff or the rate moved.
    double prewarpedGain()
    {
        if (cutoff != cachedCutoff || sampleRate != cachedRate)
            refreshPrewarpedGain();
        return cachedGain;
    }

public:
    // Whether the cutoff offset moved since the last cutoff step taken here (its factor is
    // then new). A step taken elsewhere (a group's lanes) sets only `cutoff`: the caches keep
    // a key and its result, which a later step here may take as they stand.
    [[gnu::always_inline]] bool modFactorMoved() const { return cutoffModSemitones != cachedModSemitones; }

private:
    // Inline: a modulated filter takes both every sample, mostly answered by the shared memos.
    void refreshModFactor()
    {
        cachedModSemitones = cutoffModSemitones;
        cachedModFactor = sharedModFactor ? sharedModFactor->factor(cutoffModSemitones)
                                          : zarn::CCutoffMemo::compute(cutoffModSemitones);
    }
    void refreshPrewarpedGain()
    {
        cachedCutoff = cutoff;
        cachedRate = sampleRate;
        cachedGain = sharedPrewarp ? sharedPrewarp->gain(cutoff, sampleRate)
                                   : zarn::CPrewarpMemo::compute(cutoff, sampleRate);
    }

    double cachedModSemitones = 0.0;
    double cachedModFactor = 1.0;
    double cachedCutoff = -1.0;
    double cachedRate = -1.0;
    double cachedGain = 0.0;
};
