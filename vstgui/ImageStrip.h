// The one rule by which a view picks a frame of a vertical image strip from a value, shared by
// every strip the toolkit and the framework draw (the filmstrip knobs, the image-strip meter).
// Header only: the controls' arithmetic builds without the toolkit's library.
// Threads: any (pure functions).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace zarn::toolkit {

// y - (int(y) mod int(height)), the remainder taking the sign of y: the top of the frame that
// holds row y of a strip. 0, the first frame, for a height below one pixel and for a y that is
// not a number or beyond the 32-bit range.
inline double alignToFrame(double y, double height)
{
    if (!(y > -2147483649.0 && y < 2147483648.0) || !(height >= 1.0 && height < 2147483648.0))
        return 0.0;
    const int32_t whole = static_cast<int32_t>(y);
    return y - static_cast<double>(whole % static_cast<int32_t>(height));
}

// The top row of the frame that `fraction` picks from a strip whose frames 0 to `lastFrame`
// stand for the fractions 0 to 1: floor(fraction * lastFrame * height) aligned to a frame top.
// A control's value is a float, so 0.9 arrives as 0.89999998 and its product falls just short
// of frame 180 of 200: a fraction within single-precision rounding (one float epsilon, relative)
// of a frame's own fraction shows that frame.
inline double frameTop(double fraction, double lastFrame, double height)
{
    const double position = fraction * lastFrame;
    const double nearest = std::nearbyint(position);
    if (std::fabs(position - nearest) <= std::fabs(nearest) * FLT_EPSILON)
        return alignToFrame(nearest * height, height);
    return alignToFrame(std::floor(fraction * (lastFrame * height)), height);
}

} // namespace zarn::toolkit
