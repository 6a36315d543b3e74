#pragma once
// Entries k and k + 1 (the first after the last) of four tables side by side, for AVX2
// code reading four oscillators in lanes. A read's two entries lie next to each other in its
// table, so one 16-byte load takes both; a lane at the table's last entry takes the lane by
// lane way, out of line. k lies in 0 .. last.

#include <cstdint>
#include <immintrin.h>

namespace zarn {

[[gnu::noinline, gnu::cold]] inline void readTableLanes(const double* const* tables, __m128i k, int32_t last,
                                                        double* here, double* next)
{
    alignas(16) int32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), k);
    for (int i = 0; i < 4; ++i)
    {
        here[i] = tables[i][at[i]];
        next[i] = tables[i][at[i] + 1 > last ? 0 : at[i] + 1];
    }
}

// For a caller that knows every k lies below the last entry.
[[gnu::target("avx2"), gnu::always_inline]] inline void
readTableEntriesBelowLast(const double* const* tables, __m128i k, __m256d& here, __m256d& next)
{
    // k is not negative: the indices widen as unsigned, with no sign extension
    const __m128d a = _mm_loadu_pd(tables[0] + static_cast<uint32_t>(_mm_cvtsi128_si32(k)));
    const __m128d b = _mm_loadu_pd(tables[1] + static_cast<uint32_t>(_mm_extract_epi32(k, 1)));
    const __m128d c = _mm_loadu_pd(tables[2] + static_cast<uint32_t>(_mm_extract_epi32(k, 2)));
    const __m128d d = _mm_loadu_pd(tables[3] + static_cast<uint32_t>(_mm_extract_epi32(k, 3)));
    const __m256d ac = _mm256_insertf128_pd(_mm256_castpd128_pd256(a), c, 1);
    const __m256d bd = _mm256_insertf128_pd(_mm256_castpd128_pd256(b), d, 1);
    here = _mm256_unpacklo_pd(ac, bd);
    next = _mm256_unpackhi_pd(ac, bd);
}

[[gnu::target("avx2"), gnu::always_inline]] inline void
readTableEntries(const double* const* tables, __m128i k, int32_t last, __m256d& here, __m256d& next)
{
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(k, _mm_set1_epi32(last))) != 0)
    {
        double atK[4];
        double atNext[4];
        readTableLanes(tables, k, last, atK, atNext);
        here = _mm256_loadu_pd(atK);
        next = _mm256_loadu_pd(atNext);
        return;
    }
    readTableEntriesBelowLast(tables, k, here, next);
}

} // namespace zarn
