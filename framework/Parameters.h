#pragma once
// The framework's own host parameters: a logarithmic taper, a volt/octave (exponential)
// taper and a read-only peak meter shown in decibels. Identity queries answer as Parameter.
// Threads: UI thread (controller side); the audio path converts through the control
// descriptors instead (see Processor::normalizedToVoltOctaveFraction).

#include "vst3/Parameter.h"

namespace Steinberg::Vst::Mesk2VST3 {

// Shared text conversions of the two tapered classes: the plain value with `precision`
// decimals, and a leading number read back as a plain value.
class TaperedParameter : public Parameter
{
public:
    TaperedParameter(const TChar* title, ParamID tag, const TChar* units, ParamValue minPlain,
                     ParamValue maxPlain, int32 stepCount, int32 flags, UnitID unitId);

    void toString(ParamValue valueNormalized, String128 string) const override;
    bool fromString(const TChar* string, ParamValue& valueNormalized) const override;

    virtual ParamValue getMin() const { return minPlain; }
    virtual void setMin(ParamValue value) { minPlain = value; }
    virtual ParamValue getMax() const { return maxPlain; }
    virtual void setMax(ParamValue value) { maxPlain = value; }

protected:
    // Stores the default without clamping and without announcing a change.
    void setInitialNormalized(ParamValue normalized);

    ParamValue minPlain;
    ParamValue maxPlain;
};

// plain = min + (max - min) * log10(9 v + 1): half the travel covers about 74 % of the range.
class LogParameter : public TaperedParameter
{
public:
    LogParameter(const TChar* title, ParamID tag, const TChar* units, ParamValue minPlain,
                 ParamValue maxPlain, ParamValue defaultValuePlain, int32 stepCount, int32 flags,
                 UnitID unitId);

    ParamValue toPlain(ParamValue valueNormalized) const override;
    ParamValue toNormalized(ParamValue plainValue) const override;
};

// plain = min * (max / min)^v, through fastLog2/fastPow2. Needs 0 < min < max.
class VoltOctaveParameter : public TaperedParameter
{
public:
    VoltOctaveParameter(const TChar* title, ParamID tag, const TChar* units, ParamValue minPlain,
                        ParamValue maxPlain, ParamValue defaultValuePlain, int32 stepCount, int32 flags,
                        UnitID unitId);

    ParamValue toPlain(ParamValue valueNormalized) const override;
    ParamValue toNormalized(ParamValue plainValue) const override;

    float plainToNormalizedFast(float plain) const;
    // Fraction of the range (0 at min, about 1 at max) for a normalized value.
    float normalizedToFractionFast(float normalized) const;
};

// A read-only level: the normalized value is the linear level, shown as "%.3f" dB.
class PeakParameter : public Parameter
{
public:
    PeakParameter(int32 flags, ParamID tag, const TChar* title);

    void toString(ParamValue valueNormalized, String128 string) const override;
    bool fromString(const TChar* string, ParamValue& valueNormalized) const override;
    ParamValue toPlain(ParamValue valueNormalized) const override { return valueNormalized; }
    ParamValue toNormalized(ParamValue plainValue) const override { return plainValue; }
};

} // namespace Steinberg::Vst::Mesk2VST3
