#pragma once
// Last result of a per-sample transcendental, shared by the same generator of every voice.
// Voices that play the same modulation (a common LFO, the same envelope amount) ask for the
// same value one after another, so the first computes it and the rest reuse it. Keys are
// compared with ==, and every pair of equal keys gives a bit-identical result (the one
// pair of equal but different keys, +0 and -0, is answered by the s == 0 branch).
// One engine thread uses a memo at a time (the audio thread, or the UI thread under the
// audio lock); owners that have none compute on their own.

#include "dsp/CurveKernels.h"

#include <cmath>
#include <limits>

namespace zarn {

// The memos' store: the last key and result, and the last kLength computed ones in the order
// they were computed. The sub-block render takes a group of voices through a run of frames,
// then the next group through the same frames: the next group asks for the same keys in the
// same order, so the entry after the last one replayed is the one to try. The ring holds the
// longest run of frames (a sub-block, see CVelmorSynthi::processFrames).
template <class Key, class Value = double>
class CReplayStore
{
public:
    static constexpr int kLength = 128;
    static_assert((kLength & (kLength - 1)) == 0, "the ring wraps by masking");

    // empty: a key no request equals (a NaN).
    explicit CReplayStore(const Key& empty)
    {
        last = {empty, Value{}};
        for (Entry& entry : ring)
            entry = last;
    }

    // The last result, when key is the last key.
    bool findLast(const Key& key, Value& value) const
    {
        if (!(key == last.key))
            return false;
        value = last.value;
        return true;
    }

    // The next result of a replay, when key is its key.
    bool findNext(const Key& key, Value& value)
    {
        const Entry& next = ring[replay];
        if (!(key == next.key))
            return false;
        last = next;
        replay = (replay + 1) & (kLength - 1);
        value = next.value;
        return true;
    }

    // The last result alone, for a request no replay will follow.
    void keepLast(const Key& key, const Value& value) { last = {key, value}; }

    void add(const Key& key, const Value& value)
    {
        last = {key, value};
        ring[head] = last;
        head = (head + 1) & (kLength - 1);
        replay = head; // the oldest entry: where a replay of this run begins
    }

private:
    struct Entry
    {
        Key key;
        Value value;
    };
    Entry last;
    Entry ring[kLength];
    int head = 0;
    int replay = 0;
};

// 2^(s/12), exactly 1 for s == 0: pitch offsets in semitones (Pow) and cutoff offsets
// (Curve, see CurveKernels.h).
struct SemitonePow
{
    static double compute(double s) { return (s == 0.0) ? 1.0 : std::pow(2.0, s / 12.0); }
};
struct SemitoneCurve
{
    // for a double or lanes of them
    template <class V>
    [[gnu::always_inline]] static V compute(V s)
    {
        return pick(s == splat<V>(0.0), splat<V>(1.0), exp2Curve(s / splat<V>(12.0)));
    }
};

template <class Factor>
class CSemitoneMemoOf
{
public:
    static double compute(double s) { return Factor::compute(s); }

    CSemitoneMemoOf() { store.add(0.0, 1.0); }

    double factor(double s)
    {
        double value;
        return store.findLast(s, value) ? value : factorAfterMiss(s);
    }

private:
    // Out of line: the voices' loops keep only the common case inline.
    [[gnu::noinline]] double factorAfterMiss(double s)
    {
        double value;
        if (!store.findNext(s, value))
        {
            value = compute(s);
            store.add(s, value);
        }
        return value;
    }

    CReplayStore<double> store{std::numeric_limits<double>::quiet_NaN()};
};
using CSemitoneMemo = CSemitoneMemoOf<SemitonePow>;
using CCutoffMemo = CSemitoneMemoOf<SemitoneCurve>;

// tan-prewarped one-pole gain g = wa T / 2, wa = (2/T) tan(2 pi fc T / 2), T = 1/fs.
class CPrewarpMemo
{
public:
    // for doubles or lanes of them
    template <class V>
    [[gnu::always_inline]] static V compute(V cutoff, V sampleRate)
    {
        const V T = splat<V>(1.0) / sampleRate;
        return computeWithPeriod(cutoff, T, splat<V>(2.0) / T);
    }
    // compute() with the rate's T = 1 / fs and 2 / T taken once for many cutoffs.
    template <class V>
    [[gnu::always_inline]] static V computeWithPeriod(V cutoff, V T, V twoOverT)
    {
        const V wd = splat<V>(6.283185307179586) * cutoff;
        const V wa = twoOverT * tanCurve(wd * T / splat<V>(2.0));
        return wa * T / splat<V>(2.0);
    }

    double gain(double cutoff, double sampleRate)
    {
        double value;
        return store.findLast(Key{cutoff, sampleRate}, value) ? value : gainAfterMiss(cutoff, sampleRate);
    }

private:
    struct Key
    {
        double cutoff;
        double sampleRate;
        bool operator==(const Key& other) const
        {
            return cutoff == other.cutoff && sampleRate == other.sampleRate;
        }
    };
    [[gnu::noinline]] double gainAfterMiss(double cutoff, double sampleRate)
    {
        double value;
        const Key key{cutoff, sampleRate};
        if (!store.findNext(key, value))
        {
            value = compute(cutoff, sampleRate);
            store.add(key, value);
        }
        return value;
    }

    CReplayStore<Key> store{
        Key{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()}};
};

} // namespace zarn
