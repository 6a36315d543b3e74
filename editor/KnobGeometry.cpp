#include "editor/KnobGeometry.h"

#include "editor/MeterGeometry.h"

#include <cmath>

namespace zarn::knob {

float wrapWheelValue(float value)
{
    if (value > 1.0f)
        value -= 1.0f;
    if (value < 0.0f)
        value += 1.0f;
    return value;
}

float frameValue(float value, float maximum, bool switchMode)
{
    return switchMode ? value / maximum : value;
}

double frameOffset(float value, int32_t subPixmaps, double heightOfOneImage, bool inverse)
{
    if (!(value >= 0.0f && heightOfOneImage > 0.0) || subPixmaps < 1)
        return 0.0;
    const double range = static_cast<double>(subPixmaps - 1) * heightOfOneImage;
    const double f = inverse ? 1.0 - static_cast<double>(value) : static_cast<double>(value);
    return meter::alignToFrame(std::floor(f * range), heightOfOneImage);
}

} // namespace zarn::knob
