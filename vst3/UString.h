// UTF-16 text helpers over fixed buffers: every copy is cut to the buffer and always terminated.
// Threads: pure functions and a buffer wrapper; any thread (no allocation).
#pragma once

#include "vst3/BaseTypes.h"

namespace Steinberg {

// Number of UTF-16 code units before the terminator; 0 for null.
int32 strlen16(const char16* text);

// Copies at most dstSize - 1 units of UTF-16 text and terminates; never splits a surrogate pair.
void copyString16(char16* dst, int32 dstSize, const char16* src);

// UTF-8 (ASCII included) into UTF-16; malformed bytes become U+FFFD. Cut to fit, terminated.
void utf8ToUtf16(char16* dst, int32 dstSize, const char8* src);

// UTF-16 into UTF-8; lone surrogates become U+FFFD. Cut at a whole character, terminated.
void utf16ToUtf8(char8* dst, int32 dstSize, const char16* src);

// Compares two UTF-16 texts; null reads as empty.
bool equalStrings16(const char16* a, const char16* b);

// A view on a caller's UTF-16 buffer of `size` units.
class UString
{
public:
    UString(char16* buffer, int32 size) : buffer(buffer), size(size) {}

    int32 getLength() const { return strlen16(buffer); }
    const char16* data() const { return buffer; }

    UString& assign(const char16* src);
    UString& fromAscii(const char8* src);
    // Writes the text as UTF-8 into `dst` of `dstSize` bytes.
    void toAscii(char8* dst, int32 dstSize) const;

    // Fixed notation with `precision` digits after a point, whatever the C locale says.
    bool printFloat(double value, int32 precision = 4);
    // A finite number at the start of the text (white space and a '+' skipped, the rest
    // ignored), read with a point whatever the C locale says.
    bool scanFloat(double& value) const;
    bool printInt(int64 value);
    bool scanInt(int64& value) const;

private:
    char16* buffer;
    int32 size;
};

// A 128-unit UTF-16 string of its own, handy for titles made from 8-bit text.
class UString128 : public UString
{
public:
    UString128() : UString(storage, 128) {}
    explicit UString128(const char8* ascii) : UString(storage, 128) { fromAscii(ascii); }
    explicit UString128(const char16* text) : UString(storage, 128) { assign(text); }
    UString128(const UString128& other) : UString(storage, 128) { assign(other.storage); }
    UString128& operator=(const UString128& other)
    {
        assign(other.storage);
        return *this;
    }

    operator const char16*() const { return storage; }

private:
    char16 storage[128] = {};
};

} // namespace Steinberg
