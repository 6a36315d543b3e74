// A parameter whose values are the items of a list: normalized v selects item
// trunc(min(stepCount, v * (stepCount + 1))), and item i is i / stepCount.
// Threads: UI thread.
#pragma once

#include <string>
#include <vector>

#include "vst3/Parameter.h"

namespace Steinberg::Vst {

class StringListParameter : public Parameter
{
public:
    StringListParameter(const TChar* title, ParamID tag, const TChar* units = nullptr,
                        int32 flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsList,
                        UnitID unitId = kRootUnitId, const TChar* shortTitle = nullptr);

    static FClassID getFClassID() { return "StringListParameter"; }
    FClassID isA() const override { return getFClassID(); }
    bool isTypeOf(FClassID name, bool askBaseClass = true) const override;

    // Adds an item (cut to 127 units); the step count follows the item count.
    virtual void appendString(const TChar* string);
    virtual bool replaceString(int32 index, const TChar* string);
    int32 getStringCount() const { return static_cast<int32>(strings.size()); }

    // The item of the value, or the empty text when the value selects none.
    void toString(ParamValue valueNormalized, String128 string) const override;
    // An exact item match; false for any other text.
    bool fromString(const TChar* string, ParamValue& valueNormalized) const override;
    ParamValue toPlain(ParamValue valueNormalized) const override;
    ParamValue toNormalized(ParamValue plainValue) const override;

private:
    std::vector<std::u16string> strings;
};

} // namespace Steinberg::Vst
