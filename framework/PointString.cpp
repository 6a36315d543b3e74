/*
 * Turns GUI point text such as "35, 35" into two integers: readDecimalClamped reads one saturating
 * decimal, parsePointText splits at the first comma and reads each side, and parsePointString
 * copies the pair into a toolkit point only when the split succeeded.
 */
#include "framework/PointString.h"

#include <limits>

namespace zarn {

int32_t readDecimalClamped(std::string_view text)
{
    size_t i = 0;
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate as a negative number so that INT32_MIN is reached without overflow.
    constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    // The magnitude stays positive and is capped at kLimit (2^31), so the int64 never overflows
    // and the negative case still reaches INT32_MIN exactly.
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > kLimit)
            magnitude = kLimit; // saturated; further digits cannot bring it back
    }
    // Example: "-3000000000" caps at 2147483648 and returns -2147483648, while "99999999999"
    // returns INT32_MAX.
    if (negative)
        return static_cast<int32_t>(-magnitude);
    return magnitude >= kLimit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

bool parsePointText(std::string_view text, int32_t& x, int32_t& y)
{
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return false;
    x = readDecimalClamped(text.substr(0, comma));
    // Only the first comma splits: for "1,2,3" y reads "2,3", stops at the second comma and gets
    // 2.
    y = readDecimalClamped(text.substr(comma + 1));
    return true;
}

bool parsePointString(std::string_view text, VSTGUI::CPoint& point)
{
    int32_t x = 0;
    int32_t y = 0;
    if (!parsePointText(text, x, y))
        return false;
    point.x = x;
    point.y = y;
    return true;
}

} // namespace zarn
