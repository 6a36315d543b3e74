// The ordered set of parameters an edit controller shows. Holds one reference to each parameter;
// an id lookup finds the latest parameter added with that id.
// Threads: UI thread.
#pragma once

#include <unordered_map>
#include <vector>

#include "vst3/Parameter.h"

namespace Steinberg::Vst {

class ParameterContainer
{
public:
    ParameterContainer() = default;
    ParameterContainer(const ParameterContainer&) = delete;
    ParameterContainer& operator=(const ParameterContainer&) = delete;
    ~ParameterContainer() { removeAll(); }

    // Reserves room for `initialSize` parameters.
    void init(int32 initialSize = 10);

    // Takes over the caller's reference. Returns the parameter, or null for null.
    Parameter* addParameter(Parameter* p);
    Parameter* addParameter(const ParameterInfo& info);
    Parameter* addParameter(const TChar* title, ParamID tag, const TChar* units = nullptr,
                            int32 stepCount = 0, ParamValue defaultValueNormalized = 0.,
                            int32 flags = ParameterInfo::kCanAutomate, UnitID unitId = kRootUnitId,
                            const TChar* shortTitle = nullptr);

    int32 getParameterCount() const { return static_cast<int32>(params.size()); }
    Parameter* getParameterByIndex(int32 index) const;
    Parameter* getParameter(ParamID tag) const;

    // Releases every parameter and forgets every id.
    void removeAll();

private:
    std::vector<Parameter*> params;
    std::unordered_map<ParamID, size_t> indexById;
};

} // namespace Steinberg::Vst
