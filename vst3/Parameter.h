// Edit-controller parameters: the base Parameter (normalized value, info record, precision) and the
// linear RangeParameter. A change through setNormalized tells the dependents at once.
// Threads: UI thread (controller side); the audio path never touches parameter objects.
#pragma once

#include "vst3/FObject.h"

namespace Steinberg::Vst {

class Parameter : public FObject
{
public:
    Parameter();
    explicit Parameter(const ParameterInfo& info);
    Parameter(const TChar* title, ParamID tag, const TChar* units = nullptr,
              ParamValue defaultValueNormalized = 0., int32 stepCount = 0,
              int32 flags = ParameterInfo::kCanAutomate, UnitID unitId = kRootUnitId,
              const TChar* shortTitle = nullptr);

    static FClassID getFClassID() { return "Parameter"; }
    FClassID isA() const override { return getFClassID(); }
    bool isTypeOf(FClassID name, bool askBaseClass = true) const override;

    const ParameterInfo& getInfo() const { return info; }
    ParameterInfo& getInfo() { return info; }
    void setUnitID(UnitID id) { info.unitId = id; }
    UnitID getUnitID() const { return info.unitId; }
    int32 getPrecision() const { return precision; }
    void setPrecision(int32 digits) { precision = digits; }
    ParamValue getNormalized() const { return valueNormalized; }

    // Clamps to 0..1; stores and signals kChanged only when the value differs. True when it changed.
    virtual bool setNormalized(ParamValue v);
    // "On"/"Off" for a two-state parameter, else the normalized value with `precision` decimals.
    virtual void toString(ParamValue valueNormalized, String128 string) const;
    virtual bool fromString(const TChar* string, ParamValue& valueNormalized) const;
    virtual ParamValue toPlain(ParamValue valueNormalized) const;
    virtual ParamValue toNormalized(ParamValue plainValue) const;

protected:
    ParameterInfo info{};
    ParamValue valueNormalized = 0.;
    int32 precision = 4;
};

// Plain value = min + (max - min) * normalized.
class RangeParameter : public Parameter
{
public:
    RangeParameter(const TChar* title, ParamID tag, const TChar* units = nullptr, ParamValue minPlain = 0.,
                   ParamValue maxPlain = 1., ParamValue defaultValuePlain = 0., int32 stepCount = 0,
                   int32 flags = ParameterInfo::kCanAutomate, UnitID unitId = kRootUnitId,
                   const TChar* shortTitle = nullptr);

    static FClassID getFClassID() { return "RangeParameter"; }
    FClassID isA() const override { return getFClassID(); }
    bool isTypeOf(FClassID name, bool askBaseClass = true) const override;

    virtual ParamValue getMin() const { return minPlain; }
    virtual void setMin(ParamValue value) { minPlain = value; }
    virtual ParamValue getMax() const { return maxPlain; }
    virtual void setMax(ParamValue value) { maxPlain = value; }

    void toString(ParamValue valueNormalized, String128 string) const override;
    bool fromString(const TChar* string, ParamValue& valueNormalized) const override;
    ParamValue toPlain(ParamValue valueNormalized) const override;
    ParamValue toNormalized(ParamValue plainValue) const override;

protected:
    ParamValue minPlain;
    ParamValue maxPlain;
};

// Copies a title, units or short title into an info field (cut to 127 units and terminated).
void copyInfoText(String128 field, const TChar* text);

} // namespace Steinberg::Vst
