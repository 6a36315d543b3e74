/*
 * Computes the meter's drawing geometry as plain functions. These cover the on and off areas from
 * the bitmaps or the view, the image-strip frame offset, the LED fall-off level and the LED cut.
 * ledLayout calls ledCut, then moves one edge of each area and one bitmap offset by the cut. The
 * horizontal style bit and the inversion decide which edges move.
 */
#include "editor/MeterGeometry.h"

#include "editor/SafeConvert.h"
#include "vstgui/ImageStrip.h"

namespace zarn::meter {

void rectsForBitmaps(const Rect& view, int32_t style, double onWidth, double onHeight, double offWidth,
                     double offHeight, Rect& rectOn, Rect& rectOff)
{
    rectOn = view;
    rectOff = view;
    if (isHorizontal(style))
    {
        rectOn.right = rectOn.left + onWidth + 1.0;
        rectOff.right = rectOff.left + offWidth + 1.0;
    }
    else
    {
        rectOn.bottom = rectOn.top + onHeight + 1.0;
        rectOff.bottom = rectOff.top + offHeight + 1.0;
    }
}

void rectsForView(const Rect& view, int32_t style, Rect& rectOn, Rect& rectOff)
{
    rectOn = view;
    rectOff = view;
    if (isHorizontal(style))
    {
        rectOn.right += 1.0;
        rectOff.right += 1.0;
    }
    else
    {
        rectOn.bottom += 1.0;
        rectOff.bottom += 1.0;
    }
}

double imageStripOffset(float value, const ImageStrip& strip, bool inverted)
{
    const double v = value;
    // A negative or NaN value, or a strip without a positive frame height, gives the first frame.
    if (!(v >= 0.0 && strip.frameHeight > 0.0))
        return 0.0;
    double d = v;
    if (inverted)
    {
        // Guards the division by the frame count just below.
        if (!(strip.frameCount != 0.0))
            return 0.0;
        // Inverted, value 0 lands at zeroFrame / frameCount and value 1 at 0. With 52 and 80,
        // value 0 gives 0.65 and value 0.5 gives 0.325.
        const double e = strip.zeroFrame / strip.frameCount;
        d = e - v * e;
    }
    return toolkit::frameTop(d, strip.frameCount - 1.0, strip.frameHeight);
}

float fallOffLevel(float value, float oldValue, float decreaseStep)
{
    float level = oldValue - decreaseStep;
    // For example, old 0.8, step 0.1 and value 0.5 give 0.7, while value 0.9 gives 0.9.
    if (value > level)
        level = value;
    return level;
}

double ledCut(float u, int32_t ledCount, double extent)
{
    if (ledCount < 1)
        return 0.0;
    const float n = static_cast<float>(ledCount);
    // The saturating conversion keeps a NaN or huge product defined. u 0.42 with 10 LEDs gives
    // 4.7, truncated to 4, and an extent of 100 then gives a cut of 40.
    const int32_t lit = truncToInt32Saturated(u * n + 0.5f);
    const double s = static_cast<double>(static_cast<float>(lit) / n) * extent;
    return s >= 1.0 ? s : 0.0;
}

LedLayout ledLayout(const Rect& rectOn, const Rect& rectOff, int32_t style, bool inverted, float d,
                    float minValue, float maxValue, int32_t ledCount, double onWidth, double onHeight)
{
    LedLayout layout{rectOn, rectOff, {}, {}};
    const bool horizontal = isHorizontal(style);
    const double extent = horizontal ? onWidth : onHeight;
    // u is minValue + d for a plain horizontal meter, maxValue - d for a vertical or inverted
    // horizontal one, and d itself for an inverted vertical one.
    float u = d;
    if (horizontal && !inverted)
        u = minValue + d;
    else if (horizontal || !inverted)
        u = maxValue - d;
    const double s = ledCut(u, ledCount, extent);
    // Each branch moves one edge of each area to the cut, measured from that area's left or top.
    // The bitmap of the area whose start edge moved is offset by the same s.
    if (horizontal && !inverted)
    {
        layout.on.right = rectOn.left + s;
        layout.off.left = rectOff.left + s;
        layout.offOffset = {s, 0.0};
    }
    else if (horizontal)
    {
        layout.on.left = rectOn.left + s;
        layout.off.right = rectOff.left + s;
        layout.onOffset = {s, 0.0};
    }
    else if (!inverted)
    {
        layout.on.top = rectOn.top + s;
        layout.off.bottom = rectOff.top + s;
        layout.onOffset = {0.0, s};
    }
    else
    {
        layout.on.bottom = rectOn.top + s;
        layout.off.top = rectOff.top + s;
        layout.offOffset = {0.0, s};
    }
    return layout;
}

} // namespace zarn::meter
