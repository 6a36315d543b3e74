// The meter's drawing arithmetic, apart from any view: the on and off areas, the image-strip frame
// offset and the LED cut. Values come from the description and the control, so every division and
// float-to-int conversion is guarded; the guarded cases draw the first frame or an unlit meter.
// Threads: any (pure functions).
#pragma once

#include <cstdint>

namespace zarn::meter {

struct Rect
{
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    bool operator==(const Rect&) const = default;
};

struct Offset
{
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Offset&) const = default;
};

constexpr int32_t kHorizontalStyle = 1;

inline bool isHorizontal(int32_t style)
{
    return (style & kHorizontalStyle) != 0;
}

// At construction: each area spans the view, its far edge along the axis set by its bitmap's size + 1.
void rectsForBitmaps(const Rect& view, int32_t style, double onWidth, double onHeight, double offWidth,
                     double offHeight, Rect& rectOn, Rect& rectOff);

// After a resize: both areas are the view plus 1 along the axis.
void rectsForView(const Rect& view, int32_t style, Rect& rectOn, Rect& rectOff);

struct ImageStrip
{
    double zeroFrame = 52.0;
    double frameHeight = 65.0;
    double frameCount = 80.0;
};

// The image-strip meter's offset for the control value (toolkit::frameTop); an inverted meter
// rests on frame zeroFrame * (count - 1) / count at 0. A frame count of 0 inverted shows the first frame.
double imageStripOffset(float value, const ImageStrip& strip, bool inverted);

// One LED draw's fall-off: the old value less the decrease step, or the value when that is higher.
float fallOffLevel(float value, float oldValue, float decreaseStep);

struct LedLayout
{
    Rect on;
    Rect off;
    Offset onOffset;
    Offset offOffset;
};

// The LED cut for the drawn level d: s = (float(int(u n + 0.5)) / n) E, 0 below one pixel.
// An LED count below 1, or a cut that is not a number, draws the meter unlit (s = 0).
double ledCut(float u, int32_t ledCount, double extent);

LedLayout ledLayout(const Rect& rectOn, const Rect& rectOff, int32_t style, bool inverted, float d,
                    float minValue, float maxValue, int32_t ledCount, double onWidth, double onHeight);

} // namespace zarn::meter
