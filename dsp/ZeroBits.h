#pragma once
// Bitwise tests for the silence paths: +0 and -0 compare equal but can give different
// results, and a NaN equals nothing; these compare the bits. And the ring position a run
// of silent steps leaves.

#include <cstdint>
#include <cstring>

inline bool sameBits(double a, double b)
{
    uint64_t x = 0;
    uint64_t y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

inline bool isPositiveZero(double a)
{
    return sameBits(a, 0.0);
}

namespace zarn {

// Where `steps` times "if (++index >= size) index = 0" leaves an index; one division for a
// position inside the ring.
inline int32_t ringIndexAfter(int32_t index, uint32_t steps, int32_t size)
{
    if (steps == 0)
        return index;
    if (size > 0 && index >= 0 && index < size)
        return static_cast<int32_t>((static_cast<uint64_t>(index) + steps) % static_cast<uint64_t>(size));
    for (uint32_t s = 0; s < steps; ++s)
        if (++index >= size)
            index = 0;
    return index;
}

} // namespace zarn
