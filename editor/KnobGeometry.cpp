/*
 * Pure knob helpers: wrap a wheel value, scale it in switch mode, and map a value to a strip
 * offset with toolkit::frameTop, passing n - 1 as the last frame index.
 */
#include "editor/KnobGeometry.h"

#include "vstgui/ImageStrip.h"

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
    // Written as !(value >= 0) so that NaN also takes the first frame.
    if (!(value >= 0.0f) || subPixmaps < 1)
        return 0.0;
    const double f = inverse ? 1.0 - static_cast<double>(value) : static_cast<double>(value);
    return toolkit::frameTop(f, static_cast<double>(subPixmaps - 1), heightOfOneImage);
}

} // namespace zarn::knob
