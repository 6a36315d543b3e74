/*
 * Parses description texts into numbers with strtoll and strtod, reading a null text as 0.
 */
#include "editor/SafeConvert.h"

#include <cstdlib>

namespace zarn {

int32_t parseInt32Clamped(const char* text)
{
    if (!text)
        return 0;
    const long long value = std::strtoll(text, nullptr, 10);
    // strtoll saturates only at the long long range, so this narrows further: "5000000000" becomes
    // INT32_MAX.
    if (value < INT32_MIN)
        return INT32_MIN;
    if (value > INT32_MAX)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

double parseDouble(const char* text)
{
    return text ? std::strtod(text, nullptr) : 0.0;
}

} // namespace zarn
