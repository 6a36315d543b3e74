#pragma once
// Conversions the adapter's files share between the engine's values and the host's view.

#include "framework/ControlDescriptor.h"
#include "vst3/BaseTypes.h"

#include <cmath>

namespace Steinberg::Vst::Mesk2VST3 {

// A normalized value handed in (by the host, or from a state) held to 0..1, the range every
// taper is defined in; false for one that is not finite (NaN or an infinity): that is no
// value, and whatever it was handed to keeps the one it has.
inline bool unitValueOf(ParamValue value, ParamValue& unit)
{
    if (!std::isfinite(value))
        return false;
    unit = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
    return true;
}

// The host's normalized value (0..1, the parameter's own taper) of a plain control value.
ParamValue hostNormalizedOf(const CControlDescriptor& control, double plain);
// The control's default plain value: the exact one the catalogue states when it has one.
double defaultPlainOf(const CControlDescriptor& control);
// One published entry of a plain value, and the plain value it holds.
uint64 publishedBitsOf(double plain);
double publishedPlainOf(uint64 bits);

} // namespace Steinberg::Vst::Mesk2VST3
