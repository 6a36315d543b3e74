/*
 * Implements the meter's envelope follower. configure stores the settings, zeroes the envelope and
 * derives the attack and release coefficients from the time constant, rate and times. process then
 * rectifies each input, follows it with one of the two coefficients, holds the envelope within
 * 0..1 and turns it into the reading. configure must run before process: the default coefficients
 * are 0, which make the envelope jump straight to each input.
 */
#include "editor/LevelDetector.h"

#include <algorithm>
#include <cmath>

namespace zarn {

namespace {

// The single-precision numbers nearest to ln 0.367 and ln 0.01, held as doubles.
constexpr double kAnalogTimeConstant = -1.0023934841156006;
constexpr double kDigitalTimeConstant = -4.605170249938965;
constexpr double kSmallestNormalFloat = 1.175494351e-38;

float coefficientFor(double timeConstant, float rate, float timeMs)
{
    // The product is rounded to float before the division. For example, rate 20 and 500 ms give
    // 10000 periods, so the exponent is TC / 10. A zero time divides by zero, giving exp(-inf) =
    // 0, an instant follower.
    const float periods = rate * timeMs; // single precision, then the rest in double
    return static_cast<float>(std::exp(timeConstant / (static_cast<double>(periods) * 0.001)));
}

} // namespace

void CLevelDetector::configure(float rate, float attackMs, float releaseMs, bool analog, int32_t mode,
                               bool logOut)
{
    sampleRate = rate;
    attackTimeMs = attackMs;
    releaseTimeMs = releaseMs;
    analogTimeConstant = analog;
    detectMode = mode;
    logOutput = logOut;
    // Reconfiguring restarts the follower from silence.
    envelope = 0.0f;
    const double tc = analog ? kAnalogTimeConstant : kDigitalTimeConstant;
    attackCoefficient = coefficientFor(tc, sampleRate, attackTimeMs);
    releaseCoefficient = coefficientFor(tc, sampleRate, releaseTimeMs);
}

float CLevelDetector::process(float input)
{
    const bool squared = detectMode == 1 || detectMode == 2;
    double rectified = std::fabs(static_cast<double>(input));
    if (squared)
        rectified = rectified * rectified;
    const float v = static_cast<float>(rectified);

    // A rising input uses attack, and an equal or falling one uses release. The envelope moves 1 -
    // c of the gap toward v: envelope 0.2, v 1 and c 0.6 give 0.52.
    const float coefficient = v > envelope ? attackCoefficient : releaseCoefficient;
    const float followed = (envelope - v) * coefficient + v;

    double e = followed;
    // Subnormal results are flushed to exactly zero.
    if ((e > 0.0 && e < kSmallestNormalFloat) || (e > -kSmallestNormalFloat && e < 0.0))
        e = 0.0;
    // fmin/fmax return the other operand for a NaN, so a NaN step ends at 1.
    const float upper = static_cast<float>(std::fmin(e, 1.0));
    envelope = static_cast<float>(std::fmax(static_cast<double>(upper), 0.0));

    float reading = envelope;
    if (detectMode == 2)
        reading = static_cast<float>(std::pow(static_cast<double>(envelope), 0.5));
    if (!logOutput)
        return reading;
    // log10(0) would be -infinity, so a zero reading maps straight to 0.
    if (reading <= 0.0f)
        return 0.0f;
    float db = static_cast<float>(20.0 * std::log10(static_cast<double>(reading)));
    // Levels below -60 dB are held there, then -60..0 maps linearly onto 0..1: a reading of 0.1 is
    // -20 dB and gives 40 / 60 ≈ 0.667.
    db = std::max(db, -60.0f);
    return (db + 60.0f) / 60.0f;
}

} // namespace zarn
