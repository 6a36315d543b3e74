// What the LCD controller derives from its selector and list, apart from any view: the selected
// position, the "3/12" index text and the text edit's maximum for a parameter's step count.
// Threads: UI thread (reads controller-side parameters).
#pragma once

#include "vst3/Parameter.h"

#include <cstdint>
#include <string>

namespace zarn::lcd {

// The selector's plain value for its normalized value, truncated toward zero; a value that is
// not a number or beyond the 32-bit range selects -1, which names no parameter.
int32_t selectedPosition(const Steinberg::Vst::Parameter& selector);

// position + 1, "/", then the count text.
std::string indexText(int32_t position, const std::string& countText);

// The step count as a float when above 0, else 1.0.
float textEditMaximum(int32_t stepCount);

} // namespace zarn::lcd
