#pragma once
// 2^x and tan(x) for the filters' cutoff steps from plain IEEE multiplies, adds and one
// division: the same steps for a double and for each lane of a GCC vector of doubles, so a
// ladder updated alone and one updated in a group's lanes get the same bits. Within a few
// units in the last place of the C library's (which has no vector form and is the largest
// cost of a modulated ladder). The pitch paths keep std::pow: a phase integrates any error.

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zarn {

// For steps written once for a double and for lanes: v in every lane (a -0 as +0).
template <class T>
[[gnu::always_inline]] inline T splat(double v)
{
    static_assert(std::is_same_v<decltype(T{} * 1.0), T>, "doubles or vectors of doubles");
    if constexpr (std::is_same_v<T, double>)
        return v;
    else
        return T{} + v;
}

// v in another number type (double to float and back), per lane for vectors.
template <class To, class From>
[[gnu::always_inline]] inline To convertTo(From v)
{
    if constexpr (std::is_arithmetic_v<From>)
        return static_cast<To>(v);
    else
        return __builtin_convertvector(v, To);
}

// a where the condition holds, b elsewhere (per lane for vectors).
template <class T, class C>
[[gnu::always_inline]] inline T pick(C condition, T a, T b)
{
    return condition ? a : b;
}

// a < b ? a : b and a > b ? a : b (so b where either is NaN), per lane for vectors: one
// instruction where AVX is on (GCC leaves the vector forms as a compare and a blend).
template <class T>
[[gnu::always_inline]] inline T lesserOf(T a, T b)
{
#ifdef __AVX__
    if constexpr (sizeof(T) == 32)
        return __builtin_ia32_minpd256(a, b);
#endif
    return a < b ? a : b;
}
template <class T>
[[gnu::always_inline]] inline T greaterOf(T a, T b)
{
#ifdef __AVX__
    if constexpr (sizeof(T) == 32)
        return __builtin_ia32_maxpd256(a, b);
#endif
    return a > b ? a : b;
}

namespace curve_detail {

// The integers with a double's bits: int64_t, or for a vector of doubles what its compares
// give, a vector of as many int64_t.
template <class T>
using Bits = std::conditional_t<std::is_same_v<T, double>, int64_t, decltype(T{} < T{})>;

template <class T>
[[gnu::always_inline]] inline Bits<T> bitsOf(T x)
{
    Bits<T> bits;
    std::memcpy(&bits, &x, sizeof(T));
    return bits;
}

template <class T>
[[gnu::always_inline]] inline T fromBits(Bits<T> bits)
{
    T x;
    std::memcpy(&x, &bits, sizeof(T));
    return x;
}

} // namespace curve_detail

// 2^x, exact at integers. Arguments beyond +-1000 are taken as +-1000 (the cutoffs clamp
// long before), a NaN stays NaN.
template <class T>
[[gnu::always_inline]] inline T exp2Curve(T x)
{
    using namespace curve_detail;
    const T limit = splat<T>(1000.0);
    x = greaterOf(-limit, lesserOf(limit, x));
    // x + 1.5 * 2^52 rounds x to the nearest integer n, which its low mantissa bits hold
    const T shifter = splat<T>(6755399441055744.0);
    const T shifted = x + shifter;
    const T n = shifted - shifter;
    const auto exponent = bitsOf(shifted) - bitsOf(shifter);
    const T scale = fromBits<T>((exponent + 1023) << 52);
    // e^t for t = (x - n) ln 2 in +-0.347: Taylor terms to t^13 (the next below 1e-17), summed
    // by Estrin's scheme, a quarter of the dependent steps of Horner's
    const T t = (x - n) * splat<T>(0.6931471805599453);
    const T t2 = t * t;
    const T t4 = t2 * t2;
    const T t8 = t4 * t4;
    const T e0 = splat<T>(1.0) + t;
    const T e1 = splat<T>(0.5) + t * splat<T>(1.0 / 6.0);
    const T e2 = splat<T>(1.0 / 24.0) + t * splat<T>(1.0 / 120.0);
    const T e3 = splat<T>(1.0 / 720.0) + t * splat<T>(1.0 / 5040.0);
    const T e4 = splat<T>(1.0 / 40320.0) + t * splat<T>(1.0 / 362880.0);
    const T e5 = splat<T>(1.0 / 3628800.0) + t * splat<T>(1.0 / 39916800.0);
    const T e6 = splat<T>(1.0 / 479001600.0) + t * splat<T>(1.0 / 6227020800.0);
    const T f0 = e0 + t2 * e1;
    const T f1 = e2 + t2 * e3;
    const T f2 = e4 + t2 * e5;
    const T p = (f0 + t4 * f1) + t8 * (f2 + t4 * e6);
    return p * scale;
}

// tan(x) for x in [0, 1.45] (a prewarped cutoff of at most 0.45 of the rate): sine and
// cosine of x/2 by their Taylor terms (the next below 1e-17), then the double-angle forms;
// cos x = (c - s)(c + s) keeps its precision where it gets small.
template <class T>
[[gnu::always_inline]] inline T tanCurve(T x)
{
    using namespace curve_detail;
    const T y = x * splat<T>(0.5);
    const T z = y * y;
    const T z2 = z * z;
    const T z4 = z2 * z2;
    // sin y = y + y z R(z), R summed by Estrin's scheme
    const T r0 = splat<T>(-1.0 / 6.0) + z * splat<T>(1.0 / 120.0);
    const T r1 = splat<T>(-1.0 / 5040.0) + z * splat<T>(1.0 / 362880.0);
    const T r2 = splat<T>(-1.0 / 39916800.0) + z * splat<T>(1.0 / 6227020800.0);
    const T r3 = splat<T>(-1.0 / 1307674368000.0) + z * splat<T>(1.0 / 355687428096000.0);
    const T r = (r0 + z2 * r1) + z4 * (r2 + z2 * r3);
    const T s = y + (y * z) * r;
    // cos y = 1 - z Q(z)
    const T q0 = splat<T>(0.5) + z * splat<T>(-1.0 / 24.0);
    const T q1 = splat<T>(1.0 / 720.0) + z * splat<T>(-1.0 / 40320.0);
    const T q2 = splat<T>(1.0 / 3628800.0) + z * splat<T>(-1.0 / 479001600.0);
    const T q3 = splat<T>(1.0 / 87178291200.0) + z * splat<T>(-1.0 / 20922789888000.0);
    const T q = (q0 + z2 * q1) + z4 * (q2 + z2 * q3);
    const T c = splat<T>(1.0) - z * q;
    return (splat<T>(2.0) * s * c) / ((c - s) * (c + s));
}

} // namespace zarn
