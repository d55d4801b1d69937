// The tail itself for whole df below 64 (Fast_Direct_Tail, gamma_tails.h),
// inline: its arguments and result would otherwise pass through memory,
// which for extended values costs more than the finite sums themselves.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "elementary.h"
#include "finite_sum_coefficients.h"
#include "gamma_tails.h"
#include "log_gamma.h"

namespace gamma_detail {

using namespace special;

// The power series of P and erfcx beyond 8 (gamma_tails.cpp).
Bounded Series_Sum(Extended a, Extended y);
Bounded Erfcx(Extended z, Extended z2);

// Whether df is a whole number below 64, and which: without std::floor or
// a conversion to int, each of which changes the x87 control word twice
// (more than the finite sums cost). For 0 <= df < 2^62, df + 2^63 rounds
// to a whole number (its unit in the last place is 1) and the difference
// with 2^63 is exact, so it equals df exactly when df is whole; the whole
// number is then read from the significand (integer bit explicit).
[[gnu::always_inline]] inline int Small_Whole(const Extended& df)
{
    constexpr Extended Big = 0x1p63L;
    if (!(df >= 1 && df < 64) || (df + Big) - Big != df)
        return 0;
    std::uint64_t m = 0;
    unsigned char bytes[sizeof(Extended)];
    std::memcpy(bytes, &df, sizeof bytes);
    std::memcpy(&m, bytes, sizeof m);
    const int e = ((bytes[9] & 0x7f) << 8 | bytes[8]) - 16382;  // 2^(e-1) <= df < 2^e
    return static_cast<int>(m >> (64 - e));
}

// The correctly rounded square root of x >= 0 by the x87's own fsqrt (in
// the extended precision the program runs in): std::sqrt may instead call
// the library, which sets errno for negative x and costs a call.
inline Extended Root(Extended x)
{
    asm("fsqrt" : "+t"(x));
    return x;
}

// sum_{k<n} c_k y^k for 1 <= n <= 32, c_k >= 0 and y >= 0 (the finite sums
// below), as four sums of the powers k = 4q + i, each by Horner's rule in
// w = y^4: (P_0 + y P_1) + y^2 (P_2 + y P_3). Four chains of n/4 steps
// where one Horner's rule in y would be a single chain of n, and no
// division. Every term and every partial sum is positive, so the relative
// error of the result is at most the largest count of roundings on any
// term's way (to first order): its coefficient's 1 (c_k rounded), the add
// by which it enters its sum (1, none for the top coefficient), each later
// step of Horner's rule 5 (w's own 3, y^2 one and its square one more, the
// product one, the sum one), then at most 4 (for i = 3: y P_3, the sum
// with P_2, y^2's 1 and the product) and the last sum 1: below
// (5 floor((n - 1)/4) + 7) U, Sum_Errors[n]. Inline: a call would
// store every value on the x87 stack around it.
[[gnu::always_inline]] inline Extended Sum_By_Fours(const Extended* c, int n, Extended y)
{
    // One or two terms (df up to 5) directly: the same value, the zeros
    // below add nothing.
    if (n <= 2)
        return n == 1 ? c[0] : c[0] + y * c[1];
    const int top = (n - 1) & ~3;  // k + 3 <= 31 for n <= 32
    Extended p0 = c[top];
    Extended p1 = top + 1 < n ? c[top + 1] : 0;
    Extended p2 = top + 2 < n ? c[top + 2] : 0;
    Extended p3 = top + 3 < n ? c[top + 3] : 0;
    const Extended y2 = y * y;
    const Extended w = y2 * y2;
    for (int k = top - 4; k >= 0; k -= 4) {
        p0 = p0 * w + c[k];
        p1 = p1 * w + c[k + 1];
        p2 = p2 * w + c[k + 2];
        p3 = p3 * w + c[k + 3];
    }
    return (p0 + y * p1) + y2 * (p2 + y * p3);
}

// Sum_By_Fours' bound for n from 1 to 31, and d/2 for d from 0 to 63, read
// from tables: a conversion from int would pass through memory.
inline constexpr auto Sum_Errors = [] {
    std::array<Extended, 32> t{};
    for (int n = 1; n < 32; ++n)
        t[static_cast<std::size_t>(n)] = (5 * ((n - 1) / 4) + 7) * U;
    return t;
}();
inline constexpr auto Halves = [] {
    std::array<Extended, 64> t{};
    for (int d = 0; d < 64; ++d)
        t[static_cast<std::size_t>(d)] = 0.5L * d;
    return t;
}();

}  // namespace gamma_detail

// For whole df = 2a < 64, n = floor(a), y = x/2 (exact: x is normal): the
// finite sums of Q (A&S 6.5.13, 26.4.4; they hold for every y), P as their
// complement, or below y = a where that would cancel the series P = prefix
// (1 + S). The sums' coefficients 1/k! and 1/Gamma(k + 3/2) come from a
// table (finite_sum_coefficients.h, each rounded once), summed by
// Sum_By_Fours. Roundings, each U relative:
//   prefix = y^a e^-y / Gamma(a + 1) = y^n e^-y / n! (whole a), or
//     y^n sqrt(y) e^-y / Gamma(n + 3/2): y^n by squarings and products
//     (the error of y^m is at most (m - 1) U: squaring doubles it and adds
//     one, a product adds the two and one, and 1 times y^(2^i) is exact),
//     sqrt(y) and its product 2, the coefficient 1, e^-y Exp_Error (y <=
//     1000: e^-y >= 1e-435, normal), two more products: below (n + 5) U +
//     Exp_Error in all.
//   Q for whole a: e^-y s, s = sum_{k<n} y^k / k! (Sum_Errors[n]),
//     e^-y and the product.
//   Q for a = n + 1/2: e^-y (erfcx(sqrt y) + r s), r = sqrt(y), s =
//     sum_{k<n} y^k / Gamma(k + 3/2), with the one e^-y of both terms. r
//     rounds once, |r - sqrt y| <= U r: below r = 8 erfcx is taken at r
//     (Erfcx, Erfcx_Error), which moves it by at most 1.4143 U r relative
//     (|d ln erfcx / dz| < sqrt 2 for z >= 0, as in Uniform), then e^-y and
//     the product; from 8 on Erfcx's asymptotic series in 1/y, exact, with
//     r only in its factor 1/(r sqrt(pi)) (Erfcx's bound, r's one, e^-y
//     and the product); the second term s (Sum_Errors[n]), r, e^-y,
//     two products; the sum of the two positive terms one more.
//   the complement P = 1 - Q with Q's relative error e: e Q / P and the
//     subtraction's rounding. It is taken only where it does not cancel
//     much: for y >= a, Q < 1/2 (the median of the gamma distribution lies
//     below its mean a), so P > 1/2; below a, where the computed 1 - Q is at
//     least 1/8 (Q / P below 8, so the first order stands); elsewhere P
//     comes from its series, never as a complement.
//   the slope x f(x) / T = a prefix / T: the prefix's and T's errors, the
//     product and the quotient; for the complement, x f / M = (x f / T) T /
//     M: that, M's error (T's times T / M, and its rounding), the product
//     and the quotient. 1.01 covers the second order.
// The same for the whole df d (1 <= d < 64); the slope, or not, fixed at
// compile time, so that no path computes it to throw it away.
template <bool want_slope>
[[gnu::always_inline]] inline Direct_Tail Fast_Direct_Tail_Whole(Extended x, int d, bool upper)
{
    using namespace special;
    using namespace gamma_detail;
    if (!(x >= 0x1p-60L) || !(x <= 2000))
        return {};
    const Extended y = x / 2;
    const Extended a = Halves[static_cast<std::size_t>(d)];
    const int n = d / 2;
    const bool even = d % 2 == 0;
    // The sum first: it does not wait for e^-y, and were it written after,
    // e^-y would wait in memory for it (the x87 stack has eight places).
    const Extended s = n > 0 ? Sum_By_Fours(even ? Inv_Factorial : Inv_Gamma_Half, n, y) : 0;
    const Extended ey = Exp(-y);
    const Extended r = even ? 0 : Root(y);
    const auto prefix_of = [y, n, even, ey, r] {
        Extended pw = 1, b = y;
        for (int m = n; m > 0; m >>= 1) {
            if (m & 1)
                pw *= b;
            b *= b;
        }
        if (even)
            return (pw * Inv_Factorial[n]) * ey;
        return ((pw * r) * Inv_Gamma_Half[n]) * ey;
    };
    // The prefix's bound (above), made only where asked for: a conversion
    // of n would pass through memory.
    const auto prefix_rel = [n] { return (n + 5) * U + Exp_Error; };
    // Q by its finite sum, for any y.
    Extended T, rel;
    bool t_upper = true;
    if (even) {
        T = n == 1 ? ey : ey * s;  // s = 1 for n = 1
        rel = Sum_Errors[static_cast<std::size_t>(n)] + U + Exp_Error;
    } else {
        const Extended second = n > 0 ? ey * (r * s) : 0;
        Extended first, first_rel;
        if (r < 8) {
            first = ey * special::Erfcx(r);
            first_rel = Erfcx_Error + 1.4143L * U * r + Exp_Error + U;
        } else {
            const Bounded ex = gamma_detail::Erfcx(r, y);
            first = ey * ex.value;
            first_rel = ex.error + Exp_Error + 2 * U;
        }
        T = first + second;
        Extended second_rel = 0;
        if (n > 0)
            second_rel = Sum_Errors[static_cast<std::size_t>(n)] + 3 * U + Exp_Error;
        rel = std::max(first_rel, second_rel) + U;
    }
    // P below the mode from its series where 1 - Q would cancel.
    Extended prefix = std::numeric_limits<Extended>::quiet_NaN();
    if (!upper && y < a && !(1 - T >= 0.125L)) {
        const Bounded ss = gamma_detail::Series_Sum(a, y);
        if (!std::isfinite(ss.error))
            return {};
        prefix = prefix_of();
        T = prefix * (1 + ss.value);
        rel = prefix_rel() + ss.error / (1 + ss.value) + 2 * U;
        t_upper = false;
    }
    if (!(T > 0))
        return {};
    Extended slope_t = std::numeric_limits<Extended>::quiet_NaN();
    Extended slope_error = std::numeric_limits<Extended>::infinity();
    if constexpr (want_slope) {
        if (!(prefix >= 0))
            prefix = prefix_of();
        slope_t = a * prefix / T;  // x f(x) = a prefix
        slope_error = 1.01L * (prefix_rel() + rel + 2 * U);
    }
    if (t_upper == upper)
        return {T, 1.01L * rel, slope_t, slope_error, 1.01L * rel};
    const Extended M = 1 - T;
    if (!(M > 0))
        return {};
    if constexpr (want_slope)
        return {M, 1.01L * (rel * T / M + U), slope_t * T / M,
                1.01L * (slope_error + rel * T / M + 3 * U), 1.01L * U, 1.01L * rel * T};
    return {M, 1.01L * (rel * T / M + U), slope_t, slope_error, 1.01L * U,
            1.01L * rel * T};  // slope NaN, with no division for it
}

// df read in place from its memory, not through a copy (gamma_detail::Small_Whole).
[[gnu::always_inline]] inline Direct_Tail Fast_Direct_Tail(Extended x, const Extended& df,
                                                           bool upper, bool want_slope = true)
{
    const int d = gamma_detail::Small_Whole(df);
    if (d <= 0)  // d < 64 when not 0
        return {};
    return want_slope ? Fast_Direct_Tail_Whole<true>(x, d, upper)
                      : Fast_Direct_Tail_Whole<false>(x, d, upper);
}
