/*
 * Holds the XY pad's math. packXY and unpackXY carry a normalized point in one float.
 * isInsidePolygon and boundValues restrict a point to the joystick diamond or the unit square, and
 * valueFromOutside chains unpack, flip, restrict and repack. pointerToNormalized and puckRect map
 * between view coordinates and the normalized point, both over the travel area w - r by h - r.
 */
#include "editor/XYPadGeometry.h"

#include "editor/SafeConvert.h"

#include <cmath>

namespace zarn::xypad {

float packXY(float x, float y)
{
    // Out-of-range or NaN coordinates never reach here from the pad, but a step is still held in
    // range so the conversion stays defined.
    const int32_t kx = truncToInt32Saturated(x * 1000.0f);
    const int32_t ky = truncToInt32Saturated(y * 1000.0f);
    // For x 0.4567 and y 0.25, kx is 456 and ky is 250, so the packed value is about 0.456 +
    // 0.000025 = 0.456025.
    const float px = std::floor(static_cast<float>(kx)) * 0.001f;
    const float py = std::floor(static_cast<float>(ky)) * 0.0000001f;
    return px + py;
}

Point unpackXY(float value)
{
    Point p;
    // floor recovers x ≈ 0.456, and the remainder ≈ 0.000025 times 10000 gives y ≈ 0.25. y returns
    // only approximately, within float's roughly seven significant digits.
    p.x = std::floor(value * 1000.0f) * 0.001f;
    p.y = (value - p.x) * 10000.0f;
    return p;
}

int isInsidePolygon(int count, const float* xs, const float* ys, float px, float py)
{
    int inside = 0;
    if (count <= 0 || !xs || !ys)
        return 0;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        // An edge counts only if it straddles the horizontal line through py, so the divisor below
        // is never zero. Each crossing right of px flips the parity.
        if ((ys[i] > py) != (ys[j] > py))
        {
            const float dx = xs[j] - xs[i];
            const float dy = py - ys[i];
            const float product = dx * dy;
            const float quotient = product / (ys[j] - ys[i]);
            const float crossing = quotient + xs[i];
            if (px < crossing)
                inside = !inside;
        }
    }
    return inside;
}

void boundValues(float& x, float& y)
{
    auto bound = [](float& v) {
        // NaN is tested first because every comparison with it is false.
        if (std::isnan(v) || v < 0.0f)
            v = 0.0f;
        else if (v > 1.0f)
            v = 1.0f;
    };
    bound(x);
    bound(y);
}

float flipY(float y)
{
    // For example, y 0.25 becomes 0.75.
    return static_cast<float>(1.0 - static_cast<double>(y));
}

std::optional<float> valueFromOutside(float value, bool joystickMode)
{
    Point p = unpackXY(value);
    p.y = flipY(p.y);
    // A point outside the diamond is rejected rather than moved in: (0.9, 0.9) is outside, while
    // (0.5, 0.5) is inside.
    if (joystickMode)
    {
        if (!isInsidePolygon(4, kDiamondX, kDiamondY, p.x, p.y))
            return std::nullopt;
    }
    else
    {
        boundValues(p.x, p.y);
    }
    return packXY(p.x, p.y);
}

Point pointerToNormalized(double whereX, double whereY, const Rect& view, double radius)
{
    const double w = view.right - view.left;
    const double h = view.bottom - view.top;
    Point p;
    // The half-puck offset puts the puck's centre under the pointer. With view left 0, width 200
    // and radius 20, pointer x 110 gives (110 - 10) / 180 ≈ 0.556.
    if (w - radius > 0.0)
        p.x = static_cast<float>(((-view.left - radius * 0.5) + whereX) / (w - radius));
    if (h - radius > 0.0)
        p.y = static_cast<float>(((-view.top - radius * 0.5) + whereY) / (h - radius));
    return p;
}

Rect puckRect(float value, const Rect& view, double radius)
{
    const Point p = unpackXY(value);
    const double x = p.x;
    const double y = p.y;
    const double w = view.right - view.left;
    const double h = view.bottom - view.top;
    Rect r;
    // This is the inverse of pointerToNormalized: in that view, x 0.5 puts the left edge at 90.
    r.left = view.left + x * (w - radius);
    r.top = view.top + y * (h - radius);
    r.right = r.left + radius;
    r.bottom = r.top + radius;
    return r;
}

} // namespace zarn::xypad
