/*
 * Implements the tapered and peak host parameters. TaperedParameter holds the info fields and the
 * plain range, and converts to and from text through the toPlain and toNormalized that each
 * subclass supplies. The log and volt/octave constructors compute their default with their own
 * taper and store it through setInitialNormalized. PeakParameter passes values straight through
 * and accepts no text.
 */
#include "framework/Parameters.h"

#include "framework/FastApprox.h"
#include "vst3/UString.h"

#include <cmath>
#include <cstdio>

namespace Steinberg::Vst::Mesk2VST3 {

// ---- shared text conversions ----

TaperedParameter::TaperedParameter(const TChar* title, ParamID tag, const TChar* units, ParamValue minPlain,
                                   ParamValue maxPlain, int32 stepCount, int32 flags, UnitID unitId)
    : minPlain(minPlain)
    , maxPlain(maxPlain)
{
    copyInfoText(info.title, title);
    // Null units leave info.units untouched.
    if (units != nullptr)
        copyInfoText(info.units, units);
    info.stepCount = stepCount;
    info.flags = flags;
    info.id = tag;
    info.unitId = unitId;
}

void TaperedParameter::setInitialNormalized(ParamValue normalized)
{
    info.defaultNormalizedValue = normalized;
    valueNormalized = normalized;
}

void TaperedParameter::toString(ParamValue normalized, String128 string) const
{
    TChar text[128] = {};
    // Prints the plain value, not the normalized one.
    UString(text, 128).printFloat(toPlain(normalized), precision);
    copyString16(string, 128, text);
}

bool TaperedParameter::fromString(const TChar* string, ParamValue& normalized) const
{
    TChar text[128] = {};
    copyString16(text, 128, string);
    double plain = 0.0;
    if (!UString(text, 128).scanFloat(plain))
        return false;
    // Typed values beyond the range mean its end; the taper is only defined inside it.
    const double low = std::fmin(getMin(), getMax());
    // Ordering the bounds keeps the clamp working when max is below min.
    const double high = std::fmax(getMin(), getMax());
    normalized = toNormalized(std::fmin(std::fmax(plain, low), high));
    return true;
}

// ---- logarithmic taper ----

LogParameter::LogParameter(const TChar* title, ParamID tag, const TChar* units, ParamValue minPlain,
                           ParamValue maxPlain, ParamValue defaultValuePlain, int32 stepCount, int32 flags,
                           UnitID unitId)
    : TaperedParameter(title, tag, units, minPlain, maxPlain, stepCount, flags, unitId)
{
    // The qualified call uses this class's taper directly.
    setInitialNormalized(LogParameter::toNormalized(defaultValuePlain));
}

ParamValue LogParameter::toPlain(ParamValue normalized) const
{
    // Both the input and the log are rounded through float: v = 0 gives min, and v = 1 gives
    // log10(10) = 1, which is max.
    const double a = static_cast<float>(normalized);
    const double taper = static_cast<float>(std::log10(a * 9.0 + 1.0));
    return getMin() + (getMax() - getMin()) * taper;
}

ParamValue LogParameter::toNormalized(ParamValue plain) const
{
    const double range = getMax() - getMin();
    if (range == 0.0) // a one-value range sits at the bottom
        return 0.0;
    // The inverse of toPlain: e is the plain value's fraction of the range, and the result is
    // (10^e - 1) / 9; a midpoint gives e = 0.5, w ≈ 3.162, normalized ≈ 0.240.
    const float e = static_cast<float>((plain - getMin()) / range);
    const float w = powf(10.0f, e);
    return static_cast<float>((w - 1.0) / 9.0);
}

// ---- volt/octave taper ----

VoltOctaveParameter::VoltOctaveParameter(const TChar* title, ParamID tag, const TChar* units,
                                         ParamValue minPlain, ParamValue maxPlain,
                                         ParamValue defaultValuePlain, int32 stepCount, int32 flags,
                                         UnitID unitId)
    : TaperedParameter(title, tag, units, minPlain, maxPlain, stepCount, flags, unitId)
{
    setInitialNormalized(plainToNormalizedFast(static_cast<float>(defaultValuePlain)));
}

float VoltOctaveParameter::plainToNormalizedFast(float plain) const
{
    // The octave count comes from max/min on every call; 20..20000 gives a ratio of 1000, about
    // 9.97 octaves.
    const float ratio = static_cast<float>(getMax() / getMin());
    const float quotient = static_cast<float>(static_cast<double>(plain) / getMin());
    const double octaves = fastLog2(ratio);
    if (octaves == 0.0) // a one-value range: no octaves to spread over
        return 0.0f;
    // log2(plain/min) / log2(max/min); 200 in 20..20000 gives about 3.32 / 9.97 ≈ 1/3.
    return static_cast<float>(static_cast<double>(fastLog2(quotient)) / octaves);
}

float VoltOctaveParameter::normalizedToFractionFast(float normalized) const
{
    const float ratio = static_cast<float>(getMax() / getMin());
    const float octaves = fastLog2(ratio);
    // power = (max/min)^v; times min it is the plain value, and subtracting min then dividing by
    // the range gives the fraction.
    const float exponent = static_cast<float>(static_cast<double>(octaves) * static_cast<double>(normalized));
    const float power = fastPow2(exponent);
    const double numerator =
        static_cast<double>(static_cast<float>(static_cast<double>(power) * getMin())) - getMin();
    const double range = static_cast<float>(getMax() - getMin());
    // A one-value range gives fraction 0, so toPlain returns min.
    if (range == 0.0)
        return 0.0f;
    return static_cast<float>(numerator / range);
}

ParamValue VoltOctaveParameter::toPlain(ParamValue normalized) const
{
    return getMin() + (getMax() - getMin()) * normalizedToFractionFast(static_cast<float>(normalized));
}

ParamValue VoltOctaveParameter::toNormalized(ParamValue plain) const
{
    return plainToNormalizedFast(static_cast<float>(plain));
}

// ---- peak meter ----

PeakParameter::PeakParameter(int32 flags, ParamID tag, const TChar* title)
{
    copyInfoText(info.title, title);
    info.flags = flags;
    info.id = tag;
    info.stepCount = 0;
    // 0.5 is only the reported default; the current value starts at 1.0, which shows as 0 dB.
    info.defaultNormalizedValue = 0.5;
    info.unitId = 0;
    setNormalized(1.0);
}

void PeakParameter::toString(ParamValue normalized, String128 string) const
{
    // Levels at or below 0.0001 (-80 dB) show minus infinity; 0.5 shows about -6.021.
    if (normalized > 0.0001)
    {
        UString(string, 128)
            .printFloat(static_cast<double>(20.0f * log10f(static_cast<float>(normalized))), 3);
        return;
    }
    utf8ToUtf16(string, 128, "-\xE2\x88\x9E"); // minus infinity
}

bool PeakParameter::fromString(const TChar*, ParamValue&) const
{
    // Every text is reported as unparsable, and the value is left untouched.
    return false;
}

} // namespace Steinberg::Vst::Mesk2VST3
