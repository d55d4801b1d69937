#include "elementary.h"

#include <limits>

// The error of Exp (U = 2^-64, the unit roundoff; C = ln 2 / 256). The
// constants' figures are the ones make_elementary_tables.py asserts, and
// the script sums the terms below from them (their values are listed in
// elementary_tables.h): 1.1666 U in all.
//
// Reduction, for |x| <= 11400 (Exp_Outside returns 0 below). Inv_C is
// within 1.41e-17 of 1/C, relative, so P = fl(x Inv_C) is within
// d = 1.01 (1.41e-17 + U) of x / C, relative, and k, the integer nearest
// P, has |k| < 2^23 and |x / C - k| <= 1/2 + 11400 d / C: |r| <= R with
// R = C/2 + 11400 d = 1.35380e-3, r = x - k C.
// k C_Hi is exact: C_Hi has 40 significant bits and k 23. x - k C_Hi is
// exact by Sterbenz's lemma: for k != 0, x and k C_Hi have the same sign
// and |k C_Hi| / 2 <= |x| <= 2 |k C_Hi|, since |x| / C is within
// [|k| - 1/2, |k| + 1/2] (1 +- d), C_Hi <= C and C - C_Hi >= d C (1.06e-12
// C), which the case |k| = 1 needs; for k = 0 it is x. The computed r then
// differs from x - k C by |k| |C_Hi + C_Lo - C| (below 2^23 3.62e-33 C)
// plus the roundings of k C_Lo (U 2^23 1.06e-12 C) and of the difference
// (U |r|): about 1.37e-3 U, which changes e^r by as much, relative.
//
// Polynomial. q(r) = r + r^2/2 + r^3/6 + r^4/24 + r^5/120 leaves
// |e^r - 1 - q(r)| <= R^6 / 6! e^R (Taylor's remainder), 0.158 U. The
// coefficients, doubles, are each within 2^-54 of theirs, relative, which
// moves q by less than R^3 2^-54 / 6, 4.3e-7 U. The roundings in
// Scaled_Exp: a = 1/2 + r/6 two (the product's and the sum's), r^2 one,
// r^2 a one more, then r + r^2 a one of its size (at most R + R^2/2);
// b = 1/24 + r/120 two, r^4 three, r^4 b one more (all below R^4/24 in
// size, 1.4e-13), and the last sum one of p's size: 2.7e-3 U in all.
//
// Table and scaling. T = 2^(j/256) = T_hi + T_lo + tau, |tau| <= 2.58e-36 T
// and |T_lo| <= U T_hi. The products by 2^m are exact where they are
// normal: T_hi 2^m always (m >= -16361 for |x| < 11340, and 2^(m -+ 200)
// in Exp_Outside), T_lo 2^m but for its rounding to the subnormal grid
// (2^-16446 absolute, 2.7e-7 U of a result at least e^-11340). The result
// before its last rounding, T_hi + (T_lo + T_hi p), leaves out T_lo
// (e^r - 1) and tau e^r, and carries the roundings of T_hi p and of
// T_lo + T_hi p: 4.1e-3 U of T in all, with what the polynomial and the
// reduction left, 0.1666 U of T e^r (>= T e^-R).
//
// The last addition rounds once more (U), so the sum is within
// (1 + 0.1666 U)(1 + U) - 1 < 1.17 U of 2^m T e^r = e^x (k = 256 m + j),
// relative. The sum is 2^m times a number in [e^-R, 2^(255/256) e^R],
// within [0.9986, 1.9973]: for |x| < 11340 it is normal, and the result.
// In Exp_Outside the sum is normal and its product by 2^(+-200) is exact
// but where it is subnormal, which rounds once to the grid (half of
// 2^-16445 more, absolute), or overflows.
//
// The error of Log. Near 1 (|x - 1| < 2^-6): u = x - 1 is exact (Sterbenz)
// and ln(1 + u) = u + u^2 Q(u) + rest, Q the series to u^9/11, the rest
// alternating or of one sign, below |u|^12 / 12 / (1 - |u|): 0.021 U of
// |ln(1 + u)| >= |u| (1 - |u|/2). The computed u^2 Q, below 2^-6 |u| /
// 1.9 in size, carries Q's coefficients (extended, each within U of its
// value) and one rounding for each operation of Estrin's scheme: the
// script follows each operation's size and error (class Err) and finds
// 0.032 U of ln(1 + u); the last sum rounds once (U): 1.054 U in all.
//
// Elsewhere, |ln x| >= ln(65/64) = 0.0155. x = 2^e m, m in [1, 2), F = 1 +
// j/256 the nearest to m, f = m - F exact with |f| <= 2^-9; ln x = e ln 2 +
// ln F + ln(1 + f/F). A = e Ln2_Hi + Log_G_Hi[j] is exact: both are
// multiples of 2^-49, Ln2_Hi of at most 49 significant bits and |e| <
// 2^14, and |A| < 2^14. B = e Ln2_Lo + Log_G_Lo[j] (below 2^-36) has two
// roundings and the splits' errors (below 2^-110). v = f Log_Inv[j] is
// within 2^-9 (U + 5.4e-20) of f/F, Log_Inv[j] within 5.4e-20 of 1/F
// relative and the product one rounding; the series to v^7/7 leaves
// below 2^-72 / 8 / (1 - 2^-9). Then v^2 Q(v), B + v^2 Q and v + (B + ...)
// as the script follows them: 0.38 U of |ln x| from v's error and these
// roundings, 0.032 U from the series' rest; the last sum, A + (...), one
// rounding: 1.412 U in all. Both are below Log_Error = 1.5 U.
namespace special {

static_assert(std::numeric_limits<Extended>::is_iec559);

namespace elementary {

Extended Exp_Outside(Extended x)
{
    if (std::isnan(x))
        return x + x;
    // e^11357 overflows; e^-11400 is below half the least subnormal
    // (2^-16446 = e^-11399.4985), so both round to the end of the range.
    if (x >= 11357.0L)
        return std::numeric_limits<Extended>::infinity();
    if (x < -11400.0L)
        return 0;
    const Reduced d = Reduce(x);
    const int j = static_cast<int>(d.k & (Exp_Table_Size - 1));
    const int m = static_cast<int>(d.k >> 8);
    // m from -16447 to 16384: 2^(m -+ 200) and 2^(+-200) are both normal.
    const int step = x > 0 ? 200 : -200;
    return Scaled_Exp(d.r, j, Power_Of_Two(m - step)) * Power_Of_Two(step);
}

Extended Log_Outside(Extended x)
{
    return std::log(x);
}

}  // namespace elementary

}  // namespace special
