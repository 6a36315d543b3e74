#pragma once
// Runs of a phase's steps p <- fl(p + increment), taken a binade at a time instead of a
// step at a time, bit-identical to the step-by-step loop.
//
// Within one binade [2^e, 2^(e+1)) every double is a multiple of u = 2^(e-52). For p there
// and an exact sum p + increment below 2^(e+1), the sum rounds on that grid, so
// fl(p + increment) = p + d with d = increment rounded to a multiple of u: the same d for
// every p of the binade, unless increment lies exactly halfway between two multiples (a
// tie, where ties-to-even looks at p's last bit). The k steps that follow are then
// p + k * d, an exact multiple of u, for as long as it stays below 2^(e+1).

#include <bit>
#include <cmath>
#include <cstdint>

namespace zarn {

// Takes steps p <- fl(p + increment) while each result stays below `bound`, at most
// `steps` of them, and returns how many it took; p is then where they leave
// it. A step it leaves (a result at or above the bound, or a case it does not run: an
// increment that is not positive, normal and finite, p not a normal number in
// [2^-960, bound)) is the caller's own, after which it may ask again. The bound is a power
// of two, so a binade that starts below it ends at or below it: a run kept inside its binade
// stays below the bound.
[[gnu::noinline]] inline uint32_t stepsBelow(double& p, double increment, uint32_t steps, double bound)
{
    constexpr uint64_t kMantissa = (uint64_t{1} << 52) - 1;
    // From here down, u / 2 stays a normal double.
    constexpr double kLowest = 0x1p-960;
    const bool powerOfTwo = (std::bit_cast<uint64_t>(bound) & kMantissa) == 0;
    if (!(increment >= 0x1p-1022 && p >= kLowest && p < bound && powerOfTwo))
        return 0; // NaN, infinity, a subnormal, a step that is not positive: the caller's steps
    uint32_t taken = 0;
    while (taken < steps)
    {
        const double q = p + increment;
        if (!(q < bound))
            break;
        if (q == p)
            return steps; // increment below half an ulp: p never moves again
        ++taken;
        const uint64_t pBits = std::bit_cast<uint64_t>(p);
        const uint64_t qBits = std::bit_cast<uint64_t>(q);
        const uint64_t exponent = pBits >> 52; // biased; p is positive and normal
        if ((qBits >> 52) != exponent || taken == steps)
        {
            p = q; // a step into the next binade, or the last one asked for
            continue;
        }
        // q in p's binade: the exact sum was below 2^(e+1) and rounded to a multiple of u.
        // d = q - p is exact (Sterbenz: p <= q < 2^(e+1) <= 2p), and so is increment - d:
        // d >= u (q != p) and |increment - d| <= u / 2 give d / 2 <= increment <= 2d.
        const double d = q - p;
        const double halfUlp = std::bit_cast<double>((exponent - 53) << 52);
        if (std::fabs(increment - d) == halfUlp)
        {
            p = q; // a tie: the rounding depends on p, one step at a time
            continue;
        }
        // In units of u: q = 2^52 + its mantissa bits, the binade ends at 2^53, and every
        // further step adds the same D = d / u. The largest k with q + k * D < 2^53 keeps
        // every one of the k sums exact and in the binade.
        const uint64_t stepUnits = qBits - pBits;
        const uint64_t room = (uint64_t{1} << 53) - 1 - ((qBits & kMantissa) | (uint64_t{1} << 52));
        const uint32_t wanted = steps - taken;
        uint64_t k = wanted;
        if (static_cast<unsigned __int128>(wanted) * stepUnits > room)
            k = room / stepUnits;
        p = std::bit_cast<double>(qBits + k * stepUnits);
        taken += static_cast<uint32_t>(k);
    }
    return taken;
}

} // namespace zarn
