#pragma once
// Last result of a per-sample transcendental, shared by the same generator of every voice.
// Voices that play the same modulation (a common LFO, the same envelope amount) ask for the
// same value one after another, so the first computes it and the rest reuse it. Keys are
// compared with ==, and every pair of equal keys gives a bit-identical result (the one
// pair of equal but different keys, +0 and -0, is answered by the s == 0 branch).
// One engine thread uses a memo at a time (the audio thread, or the UI thread under the
// audio lock); owners that have none compute on their own.

#include <cmath>

namespace zarn {

// 2^(s/12), exactly 1 for s == 0: pitch and cutoff offsets in semitones.
class CSemitoneMemo
{
public:
    static double compute(double s) { return (s == 0.0) ? 1.0 : std::pow(2.0, s / 12.0); }

    double factor(double s)
    {
        if (s != key)
        {
            key = s;
            value = compute(s);
        }
        return value;
    }

private:
    double key = 0.0;
    double value = 1.0;
};

// tan-prewarped one-pole gain g = wa T / 2, wa = (2/T) tan(2 pi fc T / 2), T = 1/fs.
class CPrewarpMemo
{
public:
    static double compute(double cutoff, double sampleRate)
    {
        double T = 1.0 / sampleRate;
        double wd = 6.283185307179586 * cutoff;
        double wa = (2.0 / T) * std::tan(wd * T / 2.0);
        return wa * T / 2.0;
    }

    double gain(double cutoff, double sampleRate)
    {
        if (cutoff != keyCutoff || sampleRate != keyRate)
        {
            keyCutoff = cutoff;
            keyRate = sampleRate;
            value = compute(cutoff, sampleRate);
        }
        return value;
    }

private:
    double keyCutoff = -1.0;
    double keyRate = -1.0;
    double value = 0.0;
};

} // namespace zarn
