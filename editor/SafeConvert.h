// Conversions of numbers that come from a GUI description or a control value, where the text or
// the value may be anything: a float-to-int conversion outside the int range is undefined in C++,
// so every such conversion in the controls goes through here.
// Threads: any (pure functions).
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace zarn {

// Truncation toward zero to a 32-bit integer; empty for NaN, infinities and values beyond the range.
inline std::optional<int32_t> truncToInt32(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// Truncation toward zero that reads NaN as 0 and holds values beyond the range at the nearer bound.
inline int32_t truncToInt32Saturated(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= -2147483648.0)
        return INT32_MIN;
    if (value >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

// A base-10 integer as strtol reads one (blanks, sign, digits), held within the 32-bit range;
// 0 for null or for a text without digits.
int32_t parseInt32Clamped(const char* text);

// The number at the start of the text as strtod reads it; 0 for null or for a text without one.
double parseDouble(const char* text);

} // namespace zarn
