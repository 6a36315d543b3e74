/*
 * Copies UTF-16 text into fixed caller buffers and converts it to and from UTF-8. Each converter
 * stops at dstSize - 1 units and writes a terminator, provided dst is non-null and dstSize is
 * positive. U+FFFD stands in for bytes or units that form no valid character. decodeUtf8 is the
 * single UTF-8 reader behind utf8ToUtf16, and toNarrow squeezes UTF-16 down to ASCII for the
 * number parsers. UString forwards to these functions with the buffer and size it was built with,
 * so every assign, print and scan stays within that size.
 */
#include "vst3/UString.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Steinberg {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Next code point of UTF-8 text; advances `p` past it.
char32_t decodeUtf8(const unsigned char*& p)
{
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        extra = 1;
        cp = lead & 0x1F;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        extra = 2;
        cp = lead & 0x0F;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        extra = 3;
        cp = lead & 0x07;
    }
    else
    {
        // Leads 0x80 to 0xBF (stray continuation bytes) and 0xF8 to 0xFF land here and consume
        // just the one byte.
        return kReplacement;
    }
    for (int i = 0; i < extra; ++i)
    {
        if ((*p & 0xC0) != 0x80)
            return kReplacement; // truncated sequence: the terminator or next lead byte stays unread
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    // Rejects overlong forms, surrogates and values past U+10FFFF. For example, C0 80 decodes to
    // 0, below the 0x80 minimum for one extra byte, so it yields U+FFFD instead of an early
    // terminator.
    static constexpr char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    return cp;
}

// Narrow copy for the C number parsers; anything beyond ASCII ends the number anyway.
void toNarrow(const char16* src, char* dst, int32 dstSize)
{
    int32 i = 0;
    // A null src yields an empty string, and a longer text is cut at dstSize - 1 characters.
    for (; src && src[i] && i < dstSize - 1; ++i)
        dst[i] = src[i] < 0x80 ? static_cast<char>(src[i]) : '?';
    dst[i] = 0;
}

} // namespace

int32 strlen16(const char16* text)
{
    int32 n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

void copyString16(char16* dst, int32 dstSize, const char16* src)
{
    if (!dst || dstSize <= 0)
        return;
    int32 n = 0;
    for (; src && src[n] && n < dstSize - 1; ++n)
        dst[n] = src[n];
    // Example: with dstSize 4 and a source of a, b, high, low, the loop copies a, b, high and n
    // reaches 3, so the high unit is dropped and "ab" remains. A source that simply ends on a high
    // unit keeps it.
    if (n > 0 && n == dstSize - 1 && isHighSurrogate(dst[n - 1]) && src[n])
        --n; // keep a pair whole
    dst[n] = 0;
}

void utf8ToUtf16(char16* dst, int32 dstSize, const char8* src)
{
    if (!dst || dstSize <= 0)
        return;
    int32 n = 0;
    // A null src converts as empty text.
    auto p = reinterpret_cast<const unsigned char*>(src ? src : "");
    while (*p)
    {
        const char32_t cp = decodeUtf8(p);
        // Example: U+1F600 minus 0x10000 is 0xF600, which gives D800 + 0x3D = D83D and DC00 +
        // 0x200 = DE00. The pair needs two free slots before the terminator, so it is written
        // whole or not at all.
        if (cp >= 0x10000)
        {
            if (n + 2 > dstSize - 1)
                break;
            dst[n++] = static_cast<char16>(0xD800 + ((cp - 0x10000) >> 10));
            dst[n++] = static_cast<char16>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        else
        {
            if (n + 1 > dstSize - 1)
                break;
            dst[n++] = static_cast<char16>(cp);
        }
    }
    dst[n] = 0;
}

void utf16ToUtf8(char8* dst, int32 dstSize, const char16* src)
{
    if (!dst || dstSize <= 0)
        return;
    int32 n = 0;
    for (int32 i = 0; src && src[i]; ++i)
    {
        char32_t cp = src[i];
        // Reading src[i + 1] stays in bounds because src[i] is non-zero, so the next unit is at
        // worst the terminator.
        if (isHighSurrogate(cp) && isLowSurrogate(src[i + 1]))
        {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (src[i + 1] - 0xDC00);
            ++i;
        }
        else if (isHighSurrogate(cp) || isLowSurrogate(cp))
        {
            cp = kReplacement;
        }
        char bytes[4];
        int count;
        if (cp < 0x80)
        {
            bytes[0] = static_cast<char>(cp);
            count = 1;
        }
        else if (cp < 0x800)
        {
            bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
            bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
            count = 2;
        }
        else if (cp < 0x10000)
        {
            bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
            bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
            count = 3;
        }
        else
        {
            bytes[0] = static_cast<char>(0xF0 | (cp >> 18));
            bytes[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            bytes[3] = static_cast<char>(0x80 | (cp & 0x3F));
            count = 4;
        }
        // Stopping at the first character that does not fit, rather than skipping it, keeps the
        // output a true prefix of the input.
        if (n + count > dstSize - 1)
            break;
        for (int b = 0; b < count; ++b)
            dst[n++] = bytes[b];
    }
    dst[n] = 0;
}

bool equalStrings16(const char16* a, const char16* b)
{
    const char16 empty = 0;
    a = a ? a : &empty;
    b = b ? b : &empty;
    // The loop stops at the end of a or at the first difference, and the final compare decides
    // both cases; "ab" against "abc" ends comparing 0 with 'c'.
    for (; *a && *a == *b; ++a, ++b)
    {}
    return *a == *b;
}

UString& UString::assign(const char16* src)
{
    copyString16(buffer, size, src);
    return *this;
}

UString& UString::fromAscii(const char8* src)
{
    utf8ToUtf16(buffer, size, src);
    return *this;
}

// Despite the name, the output is UTF-8, so non-ASCII characters take two to four bytes each.
void UString::toAscii(char8* dst, int32 dstSize) const
{
    utf16ToUtf8(dst, dstSize, buffer);
}

// Numbers are written and read the same way whatever the host's LC_NUMERIC says.
bool UString::printFloat(double value, int32 precision)
{
    char text[512]; // the largest double in fixed notation, with room for the decimals
    // A precision outside 0 to 64 falls back to 6; for example 1.5 with precision 4 prints
    // "1.5000".
    const int digits = precision >= 0 && precision <= 64 ? static_cast<int>(precision) : 6;
    // One byte is held back for the terminator. If to_chars reports an error, the function returns
    // false and the buffer keeps its old text.
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof(text) - 1, value, std::chars_format::fixed, digits);
    if (result.ec != std::errc())
        return false;
    *result.ptr = '\0';
    fromAscii(text);
    return true;
}

bool UString::scanFloat(double& value) const
{
    char text[128];
    toNarrow(buffer, text, sizeof(text));
    const char* start = text;
    // Skips the space character and '\t' through '\r', since from_chars accepts no leading white
    // space.
    while (*start == ' ' || (*start >= '\t' && *start <= '\r'))
        ++start;
    // from_chars refuses a leading '+', so it is stepped over, except in "+-", which is left to
    // fail rather than read as negative.
    if (*start == '+' && start[1] != '-')
        ++start;
    double parsed = 0;
    // Parsing stops at the first character that cannot continue the number, so "12abc" reads as
    // 12.
    const std::from_chars_result result = std::from_chars(start, text + std::strlen(text), parsed);
    // Text that is no finite number ("inf", "nan", "1e999") is no value at all.
    if (result.ec != std::errc() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool UString::printInt(int64 value)
{
    char text[32];
    // 32 bytes hold any int64, the longest being 19 digits plus a sign, so this always succeeds.
    std::snprintf(text, sizeof(text), "%" PRId64, value);
    fromAscii(text);
    return true;
}

bool UString::scanInt(int64& value) const
{
    char text[128];
    toNarrow(buffer, text, sizeof(text));
    int64 parsed = 0;
    // sscanf skips leading white space and accepts a sign. The value stays untouched when no
    // digits are found.
    if (std::sscanf(text, "%" SCNd64, &parsed) != 1)
        return false;
    value = parsed;
    return true;
}

} // namespace Steinberg
