/*
 * Builds, compares and converts a 16-byte ID. The four words go in big-endian per word through
 * makeIID, getLong reads them back in that order, and the string form is 32 hex digits, two per
 * byte in byte order.
 */
#include "vst3/FUID.h"

#include "vst3/HexDigit.h"

#include <cstdio>
#include <random>

namespace Steinberg {

bool FUID::generate()
{
    std::random_device device;
    for (int i = 0; i < 16; i += 4)
    {
        const uint32 word = device();
        // Each random word is written low byte first, so getLong1 returns it byte-swapped.
        for (int b = 0; b < 4; ++b)
            data[i + b] = static_cast<char>((word >> (8 * b)) & 0xFF);
    }
    return true;
}

bool FUID::isValid() const
{
    // The ID is valid as soon as any byte is nonzero.
    for (char c : data)
        if (c != 0)
            return true;
    return false;
}

void FUID::from4Int(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
{
    const InterfaceID id = makeIID(l1, l2, l3, l4);
    std::memcpy(data, id.bytes, 16);
}

void FUID::fromTUID(const TUID uid)
{
    std::memcpy(data, uid, 16);
}

void FUID::toTUID(TUID result) const
{
    std::memcpy(result, data, 16);
}

uint32 FUID::getLong(int word) const
{
    uint32 value = 0;
    for (int b = 0; b < 4; ++b)
        value = (value << 8) | static_cast<uint8>(data[word * 4 + b]);
    return value;
}

void FUID::toString(char8* string) const
{
    if (!string)
        return;
    for (int i = 0; i < 16; ++i)
        std::snprintf(string + 2 * i, 3, "%02X", static_cast<unsigned>(static_cast<uint8>(data[i])));
}

bool FUID::fromString(const char8* string)
{
    if (!string || std::strlen(string) != 32)
        return false;
    // Parsing into a local copy leaves the ID unchanged when a later digit is bad.
    TUID parsed;
    for (int i = 0; i < 16; ++i)
    {
        const int hi = zarn::hexDigit(string[2 * i]);
        const int lo = zarn::hexDigit(string[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        parsed[i] = static_cast<char>(hi * 16 + lo);
    }
    std::memcpy(data, parsed, 16);
    return true;
}

bool FUID::operator==(const FUID& other) const
{
    return std::memcmp(data, other.data, 16) == 0;
}

bool FUID::operator<(const FUID& other) const
{
    return std::memcmp(data, other.data, 16) < 0;
}

} // namespace Steinberg
