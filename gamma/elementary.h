// e^x and ln x in the extended format with proved bounds on their errors,
// without the x87's slow f2xm1, fscale, frndint and fyl2x and without
// changing the control word: Tang's table-driven methods (ACM TOMS 15,
// 1989, and 16, 1990; Muller, Elementary Functions, 3rd ed., 2016, ch. 6):
// for e^x a table of 2^(j/256) and a Taylor polynomial of degree 5; for
// ln x a table of ln(1 + j/256) and the series of ln(1 + u). erfc x and
// e^(x^2) erfc x on [0, 8] by Taylor polynomials about j/8 and Exp. The
// arguments of the bounds are in elementary.cpp, their sums in
// elementary_tables.h (make_elementary_tables.py).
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

// Erfcx(x) = e^(x^2) erfc(x) and Erfc(x) for x in [0, 8] are within
// Erfcx_Error and Erfc_Error of theirs, relative: Taylor polynomials of
// erfcx about j/8, their coefficients from its differential equation, and
// e^(-x^2) by Exp. Elsewhere (x < 0, x > 8, NaN) they are the library's
// erfcl and e^(x^2) erfcl(x), with no bound of their own (the latter loses
// accuracy as x grows, and is infinite or NaN from x = 106.57 on, where
// e^(x^2) overflows).
inline constexpr Extended Erfcx_Error = 1.35L * 0x1p-64L;
inline constexpr Extended Erfc_Error = 3.6L * 0x1p-64L;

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

// Beyond [0, 8]: the library's.
Extended Erfc_Outside(Extended x);
Extended Erfcx_Outside(Extended x);

// erfcx(x) near c = j/8: the centre's value as Hi + Lo, and S(t) = a_1 t +
// t^2 R(t), R(t) = a_2 + a_3 t + ... + a_14 t^12 by pairs joined by t^2,
// t^4, t^8 (Estrin's scheme), t = x - c, as make_elementary_tables.py
// follows its error.
struct Erfcx_Parts {
    Extended hi, lo, s;
};

inline Erfcx_Parts Erfcx_Near(Extended x)
{
    // j, the integer nearest 8x (8x exact), by fistp as in Reduce; x - j/8
    // is exact (elementary.cpp), |t| <= 1/16.
    const Extended x8 = 8.0L * x;
    int j;
    asm("fistpl %0" : "=m"(j) : "t"(x8) : "st");
    const Extended t = x - 0.125L * static_cast<Extended>(j);
    // a_1..a_3 extended, a_4..a_14 doubles (d[k - 4]).
    static_assert(Erfc_Degree == 14 && Erfc_Double == 4);
    const Extended* a = Erfcx_C[j];
    const double* d = Erfcx_D[j];
    const Extended t2 = t * t;
    const Extended t4 = t2 * t2;
    const Extended t8 = t4 * t4;
    const Extended q0 = (a[1] + t * a[2]) + t2 * (d[0] + t * d[1]);
    const Extended q1 = (d[2] + t * d[3]) + t2 * (d[4] + t * d[5]);
    const Extended q2 = (d[6] + t * d[7]) + t2 * (d[8] + t * d[9]);
    const Extended r0 = q0 + t4 * q1;
    const Extended r1 = q2 + t4 * d[10];
    const Extended s = t * a[0] + t2 * (r0 + t8 * r1);
    return {Erfcx_Hi[j], static_cast<Extended>(Erfcx_Lo[j]), s};
}

}  // namespace elementary

[[gnu::always_inline]] inline Extended Log(Extended x)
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

inline Extended Erfcx(Extended x)
{
    if (!(x >= 0 && x <= 8.0L))
        return elementary::Erfcx_Outside(x);
    const elementary::Erfcx_Parts y = elementary::Erfcx_Near(x);
    return y.hi + (y.lo + y.s);
}

inline Extended Erfc(Extended x)
{
    if (!(x >= 0 && x <= 8.0L))
        return elementary::Erfc_Outside(x);
    // x^2 = hi2 + lo2: hi2 rounded, lo2 from x = xh + xl, Veltkamp's split
    // into 32 and 32 bits (elementary.cpp), in this order.
    const Extended hi2 = x * x;
    const Extended g = x * 0x1.00000001p32L;
    const Extended xh = g - (g - x);
    const Extended xl = x - xh;
    const Extended lo2 = ((xh * xh - hi2) + 2.0L * (xh * xl)) + xl * xl;
    const Extended e = Exp(-hi2);
    const elementary::Erfcx_Parts y = elementary::Erfcx_Near(x);
    // erfcx (1 - lo2) for erfcx e^(-lo2).
    return e * (y.hi + ((y.lo + y.s) - lo2 * (y.hi + y.s)));
}

}  // namespace special
