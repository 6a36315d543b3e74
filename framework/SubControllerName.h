#pragma once
// The parameter ids a pad sub-controller's name carries, as in "TrackPad_X81_Y82".

#include <cstdint>
#include <string_view>

namespace zarn {

// For a name containing "Joystick_" or "TrackPad_" whose first "_X" stands before its first
// "_Y": the text between them and the text after the "_Y", each read as a decimal integer
// (white space, sign, digits; no digits give 0; held within int32) and taken as an unsigned id,
// so a negative number wraps. False for any other name.
bool parsePadControllerIds(std::string_view name, uint32_t& xId, uint32_t& yId);

} // namespace zarn
