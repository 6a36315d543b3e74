#pragma once
// Fast single-precision base-2 logarithm and power from the fastapprox family. They work
// on the float's bit pattern; the volt/octave tapers use them on both sides (host
// parameters and control values), so their small errors are part of the taper.

namespace Steinberg::Vst::Mesk2VST3 {

// log2(x) ~= y - 124.22552 - 1.4980303 m - 1.72588 / (m + 0.35208872), with y the bit
// pattern scaled by 2^-23 and m the mantissa placed in [0.5, 1).
float fastLog2(float x);

// 2^p ~= bits((p + 121.274055 + 27.728024 / (4.8425255 - z) - 1.4901291 z) * 2^23), with
// z the fractional part of p (plus 1 below 0); p is clamped at -126.
float fastPow2(float p);

} // namespace Steinberg::Vst::Mesk2VST3
