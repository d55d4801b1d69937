// e^x and ln x in the extended format with proved bounds on their errors,
// without the x87's slow f2xm1, fscale, frndint and fyl2x and without
// changing the control word: Tang's table-driven methods (ACM TOMS 15,
// 1989, and 16, 1990; Muller, Elementary Functions, 3rd ed., 2016, ch. 6):
// for e^x a table of 2^(j/256) and a Taylor polynomial of degree 5; for
// ln x a table of ln(1 + j/256) and the series of ln(1 + u). The arguments
// of the bounds are in elementary.cpp, their sums in elementary_tables.h
// (make_elementary_tables.py).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "elementary_tables.h"
#include "real.h"

namespace special {

// Exp(x) is within Exp_Error of e^x, relative, wherever e^x is in the normal
// range (x from -11355.137 to 11356.523); below it (x down to -11399.5) the
// result is within Exp_Error relative plus half the least subnormal,
// 2^-16446, absolute; beyond, it is 0 or infinity as e^x rounds. NaN gives
// NaN. 1.17 U is below Lib_Error (log_gamma.h), the bound every caller
// counts for the library's expl.
inline constexpr Extended Exp_Error = 1.17L * 0x1p-64L;

// Log(x) is within Log_Error of ln x, relative, for every normal x > 0;
// for 0, subnormal, negative, infinite and NaN x it is the library's logl
// (within Lib_Error where that is finite).
inline constexpr Extended Log_Error = 1.5L * 0x1p-64L;

namespace elementary {

// Beyond |x| < 11340: the scaling by 2^m in two steps, 0, infinity, NaN.
Extended Exp_Outside(Extended x);

// 2^m for m in [-16382, 16383], from its bits.
inline Extended Power_Of_Two(int m)
{
    struct {
        std::uint64_t significand;
        std::uint16_t sign_exponent;
    } bits = {std::uint64_t{1} << 63, static_cast<std::uint16_t>(m + 16383)};
    Extended v = 0;
    std::memcpy(&v, &bits, 10);
    return v;
}

// x = k ln 2 / 256 + r, for |x| <= 11400.
struct Reduced {
    std::int64_t k;
    Extended r;
};

inline Reduced Reduce(Extended x)
{
    const Extended P = x * Inv_C;
    // k, the integer nearest P, twice: as an integer by fistp (which rounds
    // by the control word's mode, to nearest throughout the program, and
    // needs no change of it, unlike a conversion that truncates), and as
    // an extended number without leaving the registers: P + 1.5 2^63 lies
    // in [2^63, 2^64), where the extended numbers are the integers, so the
    // sum rounds to 1.5 2^63 + k and the difference is k exactly.
    constexpr Extended Shift = 0x1.8p63L;
    std::int64_t k;
    asm("fistpll %0" : "=m"(k) : "t"(P) : "st");
    const Extended kf = (P + Shift) - Shift;
    // Deliberate order: x - kf C_Hi is exact, then the low part.
    const Extended r1 = x - kf * C_Hi;
    const Extended r = r1 - kf * C_Lo;
    return {k, r};
}

// 2^m T (1 + q(r)) for T = 2^(j/256) and scale = 2^m.
inline Extended Scaled_Exp(Extended r, int j, Extended scale)
{
    // q(r) = (r + r^2 (1/2 + r/6)) + r^4 (1/24 + r/120), in this order.
    const Extended r2 = r * r;
    const Extended a = 0.5L + r * Taylor_3;
    const Extended b = Taylor_4 + r * Taylor_5;
    const Extended r4 = r2 * r2;
    const Extended p = (r + r2 * a) + r4 * b;
    const Extended hi = Exp2_Hi[j] * scale;
    const Extended lo = Exp2_Lo[j] * scale;
    return hi + (lo + hi * p);
}

// Q(u) = -1/2 + u/3 - u^2/4 + ... + (-1)^(n+1) u^(n-2)/n, for ln(1 + u) =
// u + u^2 Q(u): pairs c_k + u c_(k+1) joined by u^2 from the top down
// (Estrin's scheme), as make_elementary_tables.py bounds its error.
template <int N>
inline Extended Log_Q(Extended u, Extended u2)
{
    static_assert(N % 2 == 1);
    Extended q = Log_C[N - 1] + u * Log_C[N];
    for (int k = N - 3; k >= 2; k -= 2)
        q = (Log_C[k] + u * Log_C[k + 1]) + u2 * q;
    return q;
}

// Beyond the normal positive numbers: the library's.
Extended Log_Outside(Extended x);

}  // namespace elementary

inline Extended Log(Extended x)
{
    // Near 1, ln(1 + u) with u = x - 1, exact (Sterbenz), |u| < 2^-6.
    const Extended u = x - 1.0L;
    if (std::fabs(u) < 0x1p-6L) {
        const Extended u2 = u * u;
        return u + u2 * elementary::Log_Q<11>(u, u2);
    }
    struct {
        std::uint64_t significand;
        std::uint16_t sign_exponent;
    } bits;
    std::memcpy(&bits, &x, 10);
    // Positive, normal, finite: a biased exponent from 1 to 32766, no sign.
    if (static_cast<unsigned>(bits.sign_exponent) - 1u >= 32766u)
        return elementary::Log_Outside(x);
    // x = 2^e m, m = significand 2^-63 in [1, 2), F = 1 + j/256 the nearest
    // to m (j from 0 to 256), f = m - F exact as an integer times 2^-63,
    // |f| <= 2^-9. The difference of the integers is taken modulo 2^64 (for
    // j = 256, F 2^63 = 2^64 wraps to 0) and read as signed: f 2^63 itself.
    const int e = bits.sign_exponent - 16383;
    const int j = static_cast<int>(((bits.significand >> 54) + 1) >> 1) - 256;
    const std::int64_t f_bits = static_cast<std::int64_t>(
        bits.significand - ((std::uint64_t{1} << 63) + (static_cast<std::uint64_t>(j) << 55)));
    const Extended f = static_cast<Extended>(f_bits) * 0x1p-63L;
    const Extended v = f * elementary::Log_Inv[j];
    const Extended v2 = v * v;
    const Extended ef = e;
    // Deliberate order: A = e Ln2_Hi + G_Hi exact, then the small parts.
    const Extended A = ef * elementary::Ln2_Hi + elementary::Log_G_Hi[j];
    const Extended B = ef * elementary::Ln2_Lo + elementary::Log_G_Lo[j];
    return A + (v + (B + v2 * elementary::Log_Q<7>(v, v2)));
}

inline Extended Exp(Extended x)
{
    if (!(std::fabs(x) < 11340.0L))
        return elementary::Exp_Outside(x);
    const elementary::Reduced d = elementary::Reduce(x);
    const int j = static_cast<int>(d.k & (elementary::Exp_Table_Size - 1));
    const int m = static_cast<int>(d.k >> 8);
    return elementary::Scaled_Exp(d.r, j, elementary::Power_Of_Two(m));
}

}  // namespace special
