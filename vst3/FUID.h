// FUID: a 16-byte class ID. Built from four 32-bit words, its bytes are in the order Linux hosts
// use (each word big-endian), the same order as the interface IDs.
// Threads: a value type; any thread.
#pragma once

#include "vst3/BaseTypes.h"

namespace Steinberg {

class FUID
{
public:
    FUID() = default;
    FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4) { from4Int(l1, l2, l3, l4); }
    explicit FUID(const TUID uid) { fromTUID(uid); }

    // A fresh random ID (not drawn from the engine's shared random generator).
    bool generate();
    bool isValid() const;

    void from4Int(uint32 l1, uint32 l2, uint32 l3, uint32 l4);
    void fromTUID(const TUID uid);
    void toTUID(TUID result) const;
    const char* toTUID() const { return data; }
    operator const char*() const { return data; }

    uint32 getLong1() const { return getLong(0); }
    uint32 getLong2() const { return getLong(1); }
    uint32 getLong3() const { return getLong(2); }
    uint32 getLong4() const { return getLong(3); }

    // 32 upper-case hex digits of the bytes in order; `string` holds at least 33 chars.
    void toString(char8* string) const;
    // Reads 32 hex digits; false (and no change) for anything else.
    bool fromString(const char8* string);

    bool operator==(const FUID& other) const;
    bool operator!=(const FUID& other) const { return !(*this == other); }
    bool operator<(const FUID& other) const;

private:
    uint32 getLong(int word) const;

    TUID data = {};
};

} // namespace Steinberg
