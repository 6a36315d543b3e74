/*
 * Implements parameter values and their text forms. The base Parameter treats normalized and plain
 * as the same number and prints it with its precision, while RangeParameter maps linearly between
 * min and max and reads typed text as a plain value. Only setNormalized stores a new value and
 * calls changed().
 */
#include "vst3/Parameter.h"

#include <algorithm>
#include <cmath>

#include "vst3/UString.h"

namespace Steinberg::Vst {

void copyInfoText(String128 field, const TChar* text)
{
    copyString16(field, 128, text);
}

// ---- Parameter ----

Parameter::Parameter() = default;

Parameter::Parameter(const ParameterInfo& info) : info(info), valueNormalized(info.defaultNormalizedValue) {}

Parameter::Parameter(const TChar* title, ParamID tag, const TChar* units, ParamValue defaultValueNormalized,
                     int32 stepCount, int32 flags, UnitID unitId, const TChar* shortTitle)
{
    copyInfoText(info.title, title);
    copyInfoText(info.units, units);
    copyInfoText(info.shortTitle, shortTitle);
    info.id = tag;
    info.stepCount = stepCount;
    info.defaultNormalizedValue = valueNormalized = defaultValueNormalized;
    info.flags = flags;
    info.unitId = unitId;
}

bool Parameter::isTypeOf(FClassID name, bool askBaseClass) const
{
    // Checks this class's own id first, then, only when asked, FObject's check of its base
    // classes.
    return classIDsEqual(name, getFClassID()) || (askBaseClass && FObject::isTypeOf(name, true));
}

bool Parameter::setNormalized(ParamValue v)
{
    if (std::isnan(v)) // no value at all: the old one stays
        return false;
    // The value is clamped before the comparison, so setting 1.7 on a parameter already at 1.0
    // counts as no change and notifies no one.
    v = std::clamp(v, 0.0, 1.0);
    if (v == valueNormalized)
        return false;
    valueNormalized = v;
    changed();
    return true;
}

void Parameter::toString(ParamValue normalized, String128 string) const
{
    UString text(string, 128);
    // stepCount 1 marks a two-state parameter; only values above 0.5 print On, so exactly 0.5
    // prints Off.
    if (info.stepCount == 1)
        text.fromAscii(normalized > 0.5 ? "On" : "Off");
    else if (!text.printFloat(normalized, precision))
        string[0] = 0;
}

bool Parameter::fromString(const TChar* string, ParamValue& normalized) const
{
    String128 copy;
    copyString16(copy, 128, string);
    // The number read is taken as the normalized value itself, as toNormalized is the identity
    // here.
    return UString(copy, 128).scanFloat(normalized);
}

ParamValue Parameter::toPlain(ParamValue normalized) const
{
    return normalized;
}

ParamValue Parameter::toNormalized(ParamValue plain) const
{
    return plain;
}

// ---- RangeParameter ----

RangeParameter::RangeParameter(const TChar* title, ParamID tag, const TChar* units, ParamValue minPlain,
                               ParamValue maxPlain, ParamValue defaultValuePlain, int32 stepCount,
                               int32 flags, UnitID unitId, const TChar* shortTitle)
    : Parameter(title, tag, units, 0., stepCount, flags, unitId, shortTitle)
    , minPlain(minPlain)
    , maxPlain(maxPlain)
{
    // The base gets 0, and the plain default is converted here because minPlain and maxPlain are
    // set only after the base constructor; min 20, max 20000 and default 1010 give 990/19980,
    // about 0.0496.
    info.defaultNormalizedValue = valueNormalized = toNormalized(defaultValuePlain);
}

bool RangeParameter::isTypeOf(FClassID name, bool askBaseClass) const
{
    return classIDsEqual(name, getFClassID()) || (askBaseClass && Parameter::isTypeOf(name, true));
}

void RangeParameter::toString(ParamValue normalized, String128 string) const
{
    if (info.stepCount == 1)
    {
        Parameter::toString(normalized, string);
        return;
    }
    // Otherwise prints the plain value, so normalized 0.25 on 0..200 prints 50 at the set
    // precision.
    if (!UString(string, 128).printFloat(toPlain(normalized), precision))
        string[0] = 0;
}

bool RangeParameter::fromString(const TChar* string, ParamValue& normalized) const
{
    String128 copy;
    copyString16(copy, 128, string);
    double plain = 0;
    if (!UString(copy, 128).scanFloat(plain))
        return false;
    // Sorting the bounds keeps std::clamp valid for an inverted range such as min 10, max 0, where
    // typing 15 gives 10 and so normalized 0.
    const double low = std::min(getMin(), getMax());
    const double high = std::max(getMin(), getMax());
    normalized = toNormalized(std::clamp(plain, low, high));
    return true;
}

ParamValue RangeParameter::toPlain(ParamValue normalized) const
{
    // Linear map: min -12, max 12 and normalized 0.75 give 0.75 * 24 - 12 = 6.
    return normalized * (getMax() - getMin()) + getMin();
}

ParamValue RangeParameter::toNormalized(ParamValue plain) const
{
    // The result is not clamped: plain 15 on 0..10 gives 1.5.
    const double range = getMax() - getMin();
    // An empty range has a single plain value; 0 avoids a NaN for it.
    return range != 0 ? (plain - getMin()) / range : 0.;
}

} // namespace Steinberg::Vst
