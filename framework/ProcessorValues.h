#pragma once
// Conversions the adapter's files share between the engine's values and the host's view.

#include "framework/ControlDescriptor.h"
#include "vst3/BaseTypes.h"

namespace Steinberg::Vst::Mesk2VST3 {

// The host's normalized value (0..1, the parameter's own taper) of a plain control value.
ParamValue hostNormalizedOf(const CControlDescriptor& control, double plain);
// The control's default plain value: the exact one the catalogue states when it has one.
double defaultPlainOf(const CControlDescriptor& control);
// One published entry of a plain value, and the plain value it holds.
uint64 publishedBitsOf(double plain);
double publishedPlainOf(uint64 bits);

} // namespace Steinberg::Vst::Mesk2VST3
