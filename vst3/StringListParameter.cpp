/*
 * Maps a list of text items onto parameter values. appendString keeps the step count at one less
 * than the item count. toPlain and toNormalized convert between normalized values and item
 * indexes. toString and fromString go through them to turn values into item text and back.
 */
#include "vst3/StringListParameter.h"

#include <algorithm>

#include "vst3/UString.h"

namespace Steinberg::Vst {

StringListParameter::StringListParameter(const TChar* title, ParamID tag, const TChar* units, int32 flags,
                                         UnitID unitId, const TChar* shortTitle)
    : Parameter(title, tag, units, 0., -1, flags, unitId, shortTitle)
{}

bool StringListParameter::isTypeOf(FClassID name, bool askBaseClass) const
{
    return classIDsEqual(name, getFClassID()) || (askBaseClass && Parameter::isTypeOf(name, true));
}

void StringListParameter::appendString(const TChar* string)
{
    String128 item;
    copyString16(item, 128, string);
    strings.emplace_back(item);
    // Three items give step count 2; a single item gives 0, which toPlain and toNormalized treat
    // as one fixed position.
    info.stepCount = static_cast<int32>(strings.size()) - 1;
}

bool StringListParameter::replaceString(int32 index, const TChar* string)
{
    if (index < 0 || index >= getStringCount())
        return false;
    String128 item;
    copyString16(item, 128, string);
    // Replacing an item leaves the count and the step count as they were.
    strings[static_cast<size_t>(index)] = item;
    return true;
}

void StringListParameter::toString(ParamValue normalized, String128 string) const
{
    // With step count 2, value 0.5 gives 1.5, which truncates to item 1, and value 1 gives 3,
    // which is capped to item 2; a result of -1 falls outside the range and yields empty text.
    const auto index = static_cast<int32>(toPlain(normalized));
    if (index >= 0 && index < getStringCount())
        copyString16(string, 128, strings[static_cast<size_t>(index)].c_str());
    else
        string[0] = 0;
}

bool StringListParameter::fromString(const TChar* string, ParamValue& normalized) const
{
    for (size_t i = 0; i < strings.size(); ++i)
    {
        // The first equal item wins; with step count 2, item 1 gives 0.5.
        if (equalStrings16(strings[i].c_str(), string))
        {
            normalized = toNormalized(static_cast<ParamValue>(i));
            return true;
        }
    }
    return false;
}

ParamValue StringListParameter::toPlain(ParamValue normalized) const
{
    // With one item or none, every value maps to 0, and toNormalized below does the same.
    if (info.stepCount <= 0)
        return 0;
    const ParamValue position = std::min<ParamValue>(info.stepCount, normalized * (info.stepCount + 1));
    // Below -1 every value selects no item; the floor keeps the integer conversion defined.
    return static_cast<int32>(std::max(-1.0, position));
}

ParamValue StringListParameter::toNormalized(ParamValue plain) const
{
    if (info.stepCount <= 0)
        return 0;
    return plain / info.stepCount;
}

} // namespace Steinberg::Vst
