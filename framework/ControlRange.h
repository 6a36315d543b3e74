#pragma once
// One rule for holding a stored value inside its control's range, shared by every reader
// of saved values (host state, patch files): what a reader takes is what the engine plays,
// the editor shows and the next save writes.

#include <cmath>
#include <cstdint>

namespace zarn {

// Bounds are kept as floats, so a double control sitting exactly on its bound (0.001
// beside 0.001f) lies just outside it: compare at the bounds' precision so a saved
// value restores bit for bit.
template <class T>
T clampToRange(T value, double min, double max)
{
    const float low = static_cast<float>(min < max ? min : max);
    const float high = static_cast<float>(min < max ? max : min);
    const float v = static_cast<float>(value);
    if (v < low)
        return static_cast<T>(low);
    if (v > high)
        return static_cast<T>(high);
    return value;
}

inline int32_t clampIntToRange(int32_t value, double min, double max)
{
    const double low = std::ceil(min < max ? min : max);
    const double high = std::floor(min < max ? max : min);
    if (low > high) // no integer inside the range: keep the stored value as it is
        return value;
    const double v = value;
    return static_cast<int32_t>(v < low ? low : (v > high ? high : v));
}

inline uint32_t clampUintToRange(uint32_t value, double min, double max)
{
    const double low = std::ceil(std::fmax(0.0, min < max ? min : max));
    const double high = std::floor(min < max ? max : min);
    if (low > high)
        return value;
    const double v = value;
    return static_cast<uint32_t>(v < low ? low : (v > high ? high : v));
}

} // namespace zarn
