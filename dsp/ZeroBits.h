#pragma once
// Bitwise tests for the silence paths: +0 and -0 compare equal but can give different
// results, and a NaN equals nothing; these compare the bits.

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
