#pragma once
// Flush-to-zero and denormals-are-zero (MXCSR FTZ and DAZ) for a scope, restored after it: the
// adapter renders so, and the tests and benchmarks that drive the engine directly do the same.

#include <xmmintrin.h>

namespace zarn {

class ScopedDenormalsOff
{
public:
    ScopedDenormalsOff() : saved(_mm_getcsr()) { _mm_setcsr(saved | 0x8040u); }
    ~ScopedDenormalsOff() { _mm_setcsr(saved); }
    ScopedDenormalsOff(const ScopedDenormalsOff&) = delete;
    ScopedDenormalsOff& operator=(const ScopedDenormalsOff&) = delete;

private:
    unsigned int saved;
};

} // namespace zarn
