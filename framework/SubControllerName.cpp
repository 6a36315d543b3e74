/*
 * Reads the X and Y parameter ids encoded in a joystick or trackpad sub-controller name.
 */
#include "framework/SubControllerName.h"

#include "framework/PointString.h"

namespace zarn {

bool parsePadControllerIds(std::string_view name, uint32_t& xId, uint32_t& yId)
{
    if (name.find("Joystick_") == std::string_view::npos && name.find("TrackPad_") == std::string_view::npos)
        return false;
    const size_t x = name.find("_X");
    const size_t y = name.find("_Y");
    if (x == std::string_view::npos || y == std::string_view::npos || x >= y)
        return false;
    // For "TrackPad_X81_Y82", "_X" is found at index 8 and "_Y" at 12, so X reads "81" and Y reads
    // "82".
    xId = static_cast<uint32_t>(readDecimalClamped(name.substr(x + 2, y - (x + 2))));
    yId = static_cast<uint32_t>(readDecimalClamped(name.substr(y + 2)));
    return true;
}

} // namespace zarn
