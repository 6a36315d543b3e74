// Contrast between two colours as the web's accessibility guidelines measure it: the ratio of
// their relative luminances, each plus 0.05. Texts of the editor read at 4.5:1 or more.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zarn::testing {

constexpr double kMinimumTextContrast = 4.5;

// sRGB relative luminance of a 0xRRGGBB colour (any bits above them are ignored).
inline double relativeLuminance(uint32_t rgb)
{
    auto linear = [](uint32_t c) {
        const double v = (c & 0xFF) / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
}

inline double contrastRatio(uint32_t a, uint32_t b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace zarn::testing
