// e^x in the extended format with a proved bound on its error, without the
// x87's slow f2xm1, fscale and frndint and without changing the control
// word: Tang's table-driven method (ACM TOMS 15, 1989; Muller, Elementary
// Functions, 3rd ed., 2016, ch. 6), a table of 2^(j/256) and a Taylor
// polynomial of degree 5. The argument of the bound is in elementary.cpp,
// its sum in elementary_tables.h (make_elementary_tables.py).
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

}  // namespace elementary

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
