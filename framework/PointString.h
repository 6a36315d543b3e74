#pragma once
// Reading the GUI description's point attributes ("origin", "size", "background-offset",
// "handle-offset"): two base-10 whole numbers separated by the first comma, as in "35, 35".

#include <cstdint>
#include <string_view>

#include "vstgui/CBaseObject.h"

namespace zarn {

// Reads a base-10 integer as strtol does (leading white space, one sign, digits), from the
// start of `text` and never past its end; no digits give 0, values beyond int32 the nearer bound.
int32_t readDecimalClamped(std::string_view text);

// True when the text holds a comma: x is read before it, y after it. Without a comma the
// outputs are left untouched.
bool parsePointText(std::string_view text, int32_t& x, int32_t& y);

// The same into a toolkit point: x is written before y; without a comma the point is untouched.
bool parsePointString(std::string_view text, VSTGUI::CPoint& point);

} // namespace zarn
