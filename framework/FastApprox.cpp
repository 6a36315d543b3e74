/*
 * Implements both approximations by copying float bits to and from integers with memcpy.
 */
#include "framework/FastApprox.h"

#include <cstdint>
#include <cstring>

namespace Steinberg::Vst::Mesk2VST3 {

float fastLog2(float x)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    // Keeps the mantissa and puts in the exponent of 0.5, so m lies in [0.5, 1).
    const uint32_t mantissaBits = (bits & 0x007FFFFFu) | 0x3F000000u;
    float m = 0.0f;
    std::memcpy(&m, &mantissaBits, sizeof m);
    // The raw bits scaled by 2^-23 give the biased exponent plus the mantissa fraction.
    const float y = static_cast<float>(bits) * 1.1920928955078125e-7f;
    return ((y - 124.22552f) - 1.4980303f * m) - 1.72588f / (m + 0.35208872f);
}

float fastPow2(float p)
{
    // Truncation moves toward zero, so a negative p needs 1 added: p = -1.5 gives w = -1, c - w =
    // -0.5, z = 0.5.
    const float offset = p < 0.0f ? 1.0f : 0.0f;
    float c = p < -126.0f ? -126.0f : p;
    if (!(c < 128.0f)) // 2^128 overflows anyway; keeps the integer conversions defined (NaN too)
        c = 128.0f;
    const int32_t w = static_cast<int32_t>(c);
    const float z = (c - static_cast<float>(w)) + offset;
    const float t = ((c + 121.274055f) + 27.728024f / (4.8425255f - z)) - 1.4901291f * z;
    // Scaling by 2^23 puts t into the exponent and mantissa fields.
    const uint32_t bits = static_cast<uint32_t>(static_cast<int64_t>(t * 8388608.0f));
    float result = 0.0f;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

} // namespace Steinberg::Vst::Mesk2VST3
