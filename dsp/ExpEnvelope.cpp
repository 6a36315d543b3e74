/*
 * Derives the envelope's per-sample multipliers and attack offset from its times, curve and rate,
 * and sets the stage state that process() in the header then steps. Each setter recomputes what
 * its value feeds, and the constructor runs them so the defaults agree. setStageTimeAs reuses
 * another envelope's results when its inputs match. noteOn, noteOff and fadeOut only switch
 * stages; they compute no levels.
 */
#include "dsp/ExpEnvelope.h"

#include <cmath>

namespace {

constexpr double kE = 2.7182818;

double expOf(double x)
{
    return std::pow(kE, x);
}

// Times of 0 or below (or NaN) would divide by zero or turn a fall into a rise.
double atLeastMinTime(double t)
{
    return (t >= CExpEnvelope::kMinTime) ? t : CExpEnvelope::kMinTime;
}

} // namespace

CExpEnvelope::CExpEnvelope()
{
    setAttackCurve(attackCurve);
    setDecayTime(decayTime);
    setReleaseTime(releaseTime);
}

void CExpEnvelope::setAttackCurve(double k)
{
    // A curve of 0 would make e^(kT) - 1 zero and the offset infinite, so it is replaced by 0.001.
    attackCurve = (k == 0.0) ? 0.001 : k;
    // With the defaults k = 2, T = 1: a = 1/(e^2 - 1) ≈ 0.157; stepping (a + out) by e^(k/fs) for
    // T seconds from 0 gives a e^(kT) - a = 1.
    attackOffset = 1.0 / (expOf(attackCurve * attackTime) - 1.0);
    attackMultiplier = expOf(attackCurve * invSampleRate);
}

void CExpEnvelope::setAttackTime(double T)
{
    attackTime = atLeastMinTime(T);
    attackOffset = 1.0 / (expOf(attackTime * attackCurve) - 1.0);
}

void CExpEnvelope::setDecayTime(double t)
{
    decayTime = atLeastMinTime(t);
    // At t = 1 s and 44.1 kHz each sample multiplies by e^(-4.95/44100), so after 44100 samples
    // e^-4.95 (0.7 %) of the span is left.
    decayMultiplier = expOf((-4.95 / decayTime) / sampleRate);
}

void CExpEnvelope::setReleaseTime(double t)
{
    releaseTime = atLeastMinTime(t);
    releaseMultiplier = expOf((-4.95 / releaseTime) / sampleRate);
}

void CExpEnvelope::setStageTimeAs(int stage, double t, const CExpEnvelope& model)
{
    // The clamped time is what is compared; the setters clamp the raw t again, to the same value.
    const double time = atLeastMinTime(t);
    switch (stage)
    {
    case 0:
        if (model.attackTime == time && model.attackCurve == attackCurve)
        {
            attackTime = time;
            attackOffset = model.attackOffset;
        }
        else
            setAttackTime(t);
        break;
    case 1:
        if (model.decayTime == time && model.sampleRate == sampleRate)
        {
            decayTime = time;
            decayMultiplier = model.decayMultiplier;
        }
        else
            setDecayTime(t);
        break;
    // Any stage other than 0 and 1 is taken as release.
    default:
        if (model.releaseTime == time && model.sampleRate == sampleRate)
        {
            releaseTime = time;
            releaseMultiplier = model.releaseMultiplier;
        }
        else
            setReleaseTime(t);
        break;
    }
}

double CExpEnvelope::setSampleRate(double fs)
{
    sampleRate = fs;
    // At 44.1 kHz 0.003 s gives 132.3, rounded to 132 frames.
    const double frames = std::round(kFadeSeconds * fs);
    // At least 1 frame, so fadeLevel never divides by zero.
    fadeFrames = frames >= 1.0 && frames <= 1e6 ? static_cast<int32_t>(frames) : 1; // also a NaN rate
    invSampleRate = 1.0 / fs;
    attackMultiplier = expOf(attackCurve * invSampleRate);
    return invSampleRate;
}

// ---- audio thread: no allocation, no lock, no I/O ----
void CExpEnvelope::noteOn()
{
    active = true;
    // The attack restarts from 0 whatever the output was.
    state = 0;
    output = 0.0;
    sustainReached = false;
}

void CExpEnvelope::noteOff()
{
    if (state == 3)
        return;
    sustainReached = false;
    state = 2;
}

void CExpEnvelope::fadeOut()
{
    if (!active || state == 3)
        return;
    // An output of 0 has nothing to fade from.
    if (output == 0.0)
    {
        active = false;
        return;
    }
    beginFade();
}

double CExpEnvelope::fadeLevel(int32_t step) const
{
    constexpr double kPi = 3.141592653589793;
    // Step 0 gives fadeFrom and step fadeFrames gives 0; with 132 frames, step 66 gives half of
    // fadeFrom.
    return fadeFrom * (0.5 + 0.5 * std::cos(kPi * step / fadeFrames));
}
