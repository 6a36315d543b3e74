// The XY pad's arithmetic, apart from any view: the packed value that carries a normalized point
// in one float, the even-odd inside test of the joystick's diamond, the mapping from a pointer
// position to the normalized point and the puck's square. Every step is single precision unless a
// comment says double; which thousandth a coordinate lands on depends on that order.
// Threads: any (pure functions).
#pragma once

#include <cstdint>
#include <optional>

namespace zarn::xypad {

// The joystick's diamond: the midpoints of the left, top, right and bottom edges, y from the top.
inline constexpr float kDiamondX[4] = {0.0f, 0.5f, 1.0f, 0.5f};
inline constexpr float kDiamondY[4] = {0.5f, 0.0f, 0.5f, 1.0f};

// x as steps of 0.001, y as steps of 0.0000001; each coordinate truncated to its thousandth.
float packXY(float x, float y);

struct Point
{
    float x = 0.0f;
    float y = 0.0f;
};

// x = floor(v * 1000) * 0.001, y = (v - x) * 10000.
Point unpackXY(float value);

// 1 when (px, py) lies inside the polygon by the even-odd rule, else 0.
int isInsidePolygon(int count, const float* xs, const float* ys, float px, float py);

// Clamps each coordinate into 0..1; a NaN coordinate becomes 0 so that packing stays defined.
void boundValues(float& x, float& y);

// 1 - y in double, rounded back to float: turns y between "from the top" and "from the bottom".
float flipY(float y);

// What setValue stores for a value that comes from outside a drag: y turned over, then the
// diamond test (joystick: empty when outside) or the clamp (trackpad), then packed again.
std::optional<float> valueFromOutside(float value, bool joystickMode);

struct Rect
{
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// The normalized point under the pointer, y from the top, not clamped. A travel area without
// width (w - r <= 0) or height reads that coordinate as 0 instead of dividing by it.
Point pointerToNormalized(double whereX, double whereY, const Rect& view, double radius);

// The puck's square: side r, its top-left corner at left + x (w - r), top + y (h - r).
Rect puckRect(float value, const Rect& view, double radius);

} // namespace zarn::xypad
