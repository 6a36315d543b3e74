// The filmstrip knob's arithmetic, apart from any view: the alpha wheel's wrap into one turn and
// the frame offset, chosen by value / maximum in switch mode.
// Threads: any (pure functions).
#pragma once

#include <cstdint>

namespace zarn::knob {

// One step each way: above 1 loses 1, then below 0 gains 1 (-1.5 becomes -0.5).
float wrapWheelValue(float value);

// The value that picks the frame: value / maximum in single precision in switch mode.
float frameValue(float value, float maximum, bool switchMode);

// The strip offset for a value: the frame that f, the value or 1 - value when inverted, picks
// from the n frames (toolkit::frameTop). The first frame for a negative or NaN value, h below one
// pixel, fewer than one frame, or a product beyond the 32-bit range (a switch maximum of 0 gives
// one).
double frameOffset(float value, int32_t subPixmaps, double heightOfOneImage, bool inverse);

} // namespace zarn::knob
