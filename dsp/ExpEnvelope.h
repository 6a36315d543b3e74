#pragma once
// ADSR with one multiplication per stage; e^x is 2.7182818^x throughout.
//   attack:  out = (a + out) m - a, a = 1/(e^(kT) - 1), m = e^(k/fs): 0 -> 1 in T seconds
//   decay:   level *= e^(-4.95/(t fs)); out = (1 - S) level + S
//   release: out *= e^(-4.95/(t fs)) until 0.0071 or less, then idle
//   fade:    out = from (1 + cos(pi k / N)) / 2, k = 1..N (kFadeSeconds), then idle
// A fall over its set time leaves e^-4.95 (0.7 %) of its span. The fade takes an envelope
// to exactly 0 without a step: from where fadeOut() finds it, and (with endsWithFade) from
// where its release crosses the end threshold, where it would otherwise drop to 0 at once.

#include <cstdint>

class CExpEnvelope
{
public:
    // Multipliers start consistent with the default curve and times, so an envelope that
    // is played before its owner sets it still behaves.
    CExpEnvelope();

    // ---- any thread that applies controls or prepares audio ----
    void setAttackCurve(double k);
    void setAttackTime(double T);
    void setDecayTime(double t);
    void setReleaseTime(double t);
    void setSustain(double S) { sustainLevel = S; }
    // The setters above for a stage (0 attack, 1 decay, 2 release) where `model` has just
    // taken the same time from its own setter: with the same curve and rate its results are
    // the setter's, so they are copied without the exp. Otherwise the setter runs.
    void setStageTimeAs(int stage, double t, const CExpEnvelope& model);
    // Returns 1/fs. Decay and release multipliers keep their old rate until set again.
    double setSampleRate(double fs);

    // ---- audio thread: no allocation, no lock, no I/O ----
    void noteOn();
    // Leaves a fade as it is.
    void noteOff();
    // Fades from the current output to 0 and goes idle; at once from an output of 0. A fade
    // under way goes on.
    void fadeOut();
    double process();
    bool isActive() const { return active; }
    // Held at the sustain level: from here on process() gives sustainLevel and changes
    // nothing else until a note-off or a fade.
    bool holdsSustain() const { return active && state == 1 && sustainReached; }

    double attackOffset = 0.0;
    double attackMultiplier = 1.0;
    double attackCurve = 2.0;
    double decayMultiplier = 0.0;
    double decayLevel = 1.0;
    double releaseMultiplier = 0.0;
    double invSampleRate = 1.0 / 44100.0;
    double sampleRate = 44100.0;
    double output = 0.0;
    double attackTime = 1.0;
    double decayTime = 1.0;
    double sustainLevel = 1.0;
    double releaseTime = 1.0;
    bool active = false;
    int32_t state = 0; // 0 attack, 1 decay and sustain, 2 release, 3 fade
    bool sustainReached = false;
    bool endsWithFade = false; // the release ends in a fade rather than a drop to 0
    double fadeFrom = 0.0;
    int32_t fadeStep = 0;
    int32_t fadeFrames = 132; // kFadeSeconds at the rate

    static constexpr double kFadeSeconds = 0.003;
    static constexpr double kEndLevel = 0.0071;

    // Shortest time any envelope control allows; shorter (or non-positive) times are
    // raised to it so no multiplier divides by zero or exceeds 1.
    static constexpr double kMinTime = 0.001;

private:
    void beginFade()
    {
        state = 3;
        fadeFrom = output;
        fadeStep = 0;
    }
    // A raised cosine: its slope is 0 at both ends, so neither end is a corner.
    double fadeLevel(int32_t step) const;
};

// ---- audio thread: no allocation, no lock, no I/O ----
inline double CExpEnvelope::process()
{
    if (!active)
        return 0.0;
    switch (state)
    {
    case 0:
        output = (attackOffset + output) * attackMultiplier - attackOffset;
        if (output >= 1.0)
        {
            output = 1.0;
            state = 1;
            decayLevel = 1.0;
        }
        return output;
    case 1:
        if (sustainReached)
        {
            output = sustainLevel;
        }
        else
        {
            decayLevel = decayLevel * decayMultiplier;
            output = (1.0 - sustainLevel) * decayLevel + sustainLevel;
            if (output <= sustainLevel)
            {
                output = sustainLevel;
                sustainReached = true;
            }
        }
        return output;
    case 2:
        output = output * releaseMultiplier;
        if (output <= kEndLevel)
        {
            if (endsWithFade && output > 0.0)
                beginFade();
            else
                active = false;
        }
        return output;
    case 3:
        output = fadeLevel(++fadeStep);
        if (fadeStep >= fadeFrames)
        {
            output = 0.0;
            active = false;
        }
        return output;
    default:
        return 0.0;
    }
}
