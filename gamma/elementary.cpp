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
//
// The error of Erfcx and Erfc, for x in [0, 8]. erfcx(x) = e^(x^2)
// erfc(x) is entire, positive and decreasing on [0, inf), and solves y' =
// 2 x y - 2/sqrt(pi) (Abramowitz and Stegun 7.1.20, the derivative of
// erfc; Cody, Math. Comp. 23, 1969, uses the same function). About c its
// Taylor coefficients follow from the equation: a_0 = erfcx(c), a_1 =
// 2 c a_0 - 2/sqrt(pi), (k + 1) a_(k+1) = 2 c a_k + 2 a_(k-1) for k >= 1;
// make_elementary_tables.py runs the recurrence at 600 bits (checked
// against 400) for c_j = j/8, j = 0..64, and stores a_0 as an extended
// number and the double nearest to the rest, a_1..a_3 as extended numbers
// and a_4..a_14 as doubles (nearest; the doubles' errors, scaled by
// |t|^k <= 2^-16, are counted with the rest below).
// Reduction. 8x is exact and j its nearest integer (fistp, the rounding
// to nearest of the control word), so |8x - j| <= 1/2 and |t| <= 1/16 for
// t = x - j/8, which is exact: j/8 (j < 2^7) and x are extended numbers,
// for j = 0 t = x, and for j >= 1 x >= j/8 - 1/16 >= (j/8)/2 and x <= j/8
// + 1/16 <= 2 (j/8), so Sterbenz's lemma applies.
// Truncation. With b_k = |a_k| h^k, h = 1/16, the recurrence and the
// triangle inequality give b_(k+1) <= q max(b_k, b_(k-1)) for k > 14 with
// q = (2 c h + 2 h^2) / 16 < 1, so each later pair of terms is at most q
// times the pair before: the omitted terms sum to at most b_15 + b_16 +
// 2 q max(b_15, b_16) / (1 - q), which the script computes per j: 0.00125
// U of erfcx(c + h), erfcx's least on the interval, at most.
// Polynomial. The script follows each operation of Erfcx_Near (class
// Err: a bound on the exact value's size and on the computed value's
// distance from it, each operation one rounding of U of the computed
// size) and the coefficients' errors, for |t| <= 1/16; then Hi + (Lo + S)
// rounds once more, U of the result. Divided by erfcx(c + h), the largest
// over j is 1.3231 U <= Erfcx_Error = 1.35 U (j = 0, where S is largest).
// Erfc. e^(-x^2) = e^(-hi2) e^(-lo2), hi2 = fl(x^2), lo2 = x^2 - hi2,
// |lo2| <= U x^2. Veltkamp's split (Dekker, Numer. Math. 18, 1971; Boldo,
// IEEE Trans. Comput. 55, 2006), g = fl((2^32 + 1) x), xh = fl(g - fl(g -
// x)), xl = fl(x - xh), in round to nearest with 64-bit significands and
// no overflow (x <= 8): xh has at most 32 significant bits, so xh^2 is
// exact, and x - xh fits in 31 bits, so xl = x - xh exactly, |xl| <= 2^-32
// x; xh xl (32 bits each) and xl^2 are exact, and so is 2 (xh xl). xh^2 -
// hi2 is exact by Sterbenz's lemma (both within 2^-30 of x^2, relative);
// the two sums that remain, at most 2^-29 x^2 in size, round once each:
// the computed lo2 is within 2^-92 x^2 1.01 of x^2 - hi2 (the script
// counts 2^-86 x^2). e^(-lo2) = 1 - lo2 to within lo2^2, 2^-116. The value
// that multiplies Exp(-hi2), Hi + ((Lo + S) - lo2 (Hi + S)), is p(t) (1 -
// lo2) + lo2 Lo before its roundings (p the polynomial), whose errors the
// script follows as Erfcx's; with the truncation, the error of lo2 and the
// last sum's rounding it is within Y = 1.4031 U of erfcx (1 - lo2) at
// most (j = 0). Then Exp (within Exp_Error, 1.17 U, for -hi2 in
// [-64.01, 0]) and the product (one rounding): (1 + 1.17 U)(1 + Y)(1 + U)
// - 1, at most 3.5731 U <= Erfc_Error = 3.6 U, relative.
// Underflow. The results are at least erfc(8) > 2^-97 and e^(-64.01), far
// inside the normal range. Only for tiny x (j = 0, t = x) can powers of t,
// x^2 and the split's products fall below it; each such rounding is then
// at most 2^-16445 absolute, negligible beside those results.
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

Extended Erfc_Outside(Extended x)
{
    return std::erfc(x);
}

Extended Erfcx_Outside(Extended x)
{
    return std::exp(x * x) * std::erfc(x);
}

}  // namespace elementary

}  // namespace special
