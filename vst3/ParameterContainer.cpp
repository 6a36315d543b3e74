/*
 * Keeps the parameters in a vector for index order and a hash map from id to vector position for
 * lookup. Adding appends and points the id at the new slot, so a parameter with a repeated id is
 * still listed by index while the map points only at the newest slot. removeAll clears both and
 * drops one reference per stored pointer.
 */
#include "vst3/ParameterContainer.h"

namespace Steinberg::Vst {

void ParameterContainer::init(int32 initialSize)
{
    // Zero or negative sizes reserve nothing.
    if (initialSize > 0)
        params.reserve(static_cast<size_t>(initialSize));
}

Parameter* ParameterContainer::addParameter(Parameter* p)
{
    if (!p)
        return nullptr;
    params.push_back(p);
    // Stored positions stay valid because parameters are only ever appended or all removed
    // together.
    indexById[p->getInfo().id] = params.size() - 1;
    return p;
}

Parameter* ParameterContainer::addParameter(const ParameterInfo& info)
{
    return addParameter(new Parameter(info));
}

Parameter* ParameterContainer::addParameter(const TChar* title, ParamID tag, const TChar* units,
                                            int32 stepCount, ParamValue defaultValueNormalized, int32 flags,
                                            UnitID unitId, const TChar* shortTitle)
{
    // Without a title no Parameter is created at all.
    if (!title)
        return nullptr;
    return addParameter(
        new Parameter(title, tag, units, defaultValueNormalized, stepCount, flags, unitId, shortTitle));
}

Parameter* ParameterContainer::getParameterByIndex(int32 index) const
{
    if (index < 0 || index >= getParameterCount())
        return nullptr;
    return params[static_cast<size_t>(index)];
}

Parameter* ParameterContainer::getParameter(ParamID tag) const
{
    const auto found = indexById.find(tag);
    return found == indexById.end() ? nullptr : params[found->second];
}

void ParameterContainer::removeAll()
{
    indexById.clear();
    // Both members are emptied before any release, so code that runs during a release and looks at
    // this container finds it already empty.
    std::vector<Parameter*> old;
    old.swap(params);
    for (Parameter* p : old)
        p->release();
}

} // namespace Steinberg::Vst
