#pragma once
// Entries k and k + 1 of four tables side by side, for AVX2 code reading four oscillators
// in lanes. A read's two entries lie next to each other in its table, so one 16-byte load
// takes both; a lane at the table's last entry (whose next entry is the first) is left to
// the caller's lane-by-lane read. k must lie in 0 .. last.

#include <cstdint>
#include <immintrin.h>

namespace zarn {

[[gnu::target("avx2"), gnu::always_inline]] inline bool
readTablePairs(const double* const* tables, __m128i k, int32_t last, __m256d& here, __m256d& next)
{
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(k, _mm_set1_epi32(last))) != 0)
        return false;
    // k is not negative: the indices widen as unsigned, with no sign extension
    const __m128d a = _mm_loadu_pd(tables[0] + static_cast<uint32_t>(_mm_cvtsi128_si32(k)));
    const __m128d b = _mm_loadu_pd(tables[1] + static_cast<uint32_t>(_mm_extract_epi32(k, 1)));
    const __m128d c = _mm_loadu_pd(tables[2] + static_cast<uint32_t>(_mm_extract_epi32(k, 2)));
    const __m128d d = _mm_loadu_pd(tables[3] + static_cast<uint32_t>(_mm_extract_epi32(k, 3)));
    const __m256d ac = _mm256_insertf128_pd(_mm256_castpd128_pd256(a), c, 1);
    const __m256d bd = _mm256_insertf128_pd(_mm256_castpd128_pd256(b), d, 1);
    here = _mm256_unpacklo_pd(ac, bd);
    next = _mm256_unpackhi_pd(ac, bd);
    return true;
}

} // namespace zarn
