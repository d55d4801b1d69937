#include "gamma_tails.h"
#include "direct_tail.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "elementary.h"
#include "finite_sum_coefficients.h"
#include "log_gamma.h"
#include "uniform_coefficients.h"

// Every bound below counts each rounded operation of the extended format
// (U relative), the logarithm Log (Log_Error, elementary.h, counted as the
// larger Lib_Error), the library's expm1 and log1p (Lib_Error relative,
// log_gamma.h) and the exponential Exp (Exp_Error, elementary.h)
// to first order; the products of two such terms (below 2^-120 here) are
// covered by the factors 1.01 where bounds meet.

namespace {

using namespace special;
using namespace gamma_detail;

// y = x/2 and its logarithm. x/2 rounds only for subnormal x (odd multiples
// of 2^-16445 and those near them), where ln y is taken as ln x - ln 2
// instead and y itself, which then enters only as -y and through terms
// below 2^-16382, carries an absolute error below 2^-16445.
struct Half_X {
    Extended y, ln_y, ln_y_error, y_error;
};

Half_X Halve(Extended x)
{
    const Extended y = x / 2;
    if (x >= 0x1p-16381L) {
        const Extended l = Log(y);
        return {y, l, Lib_Error * std::fabs(l), 0};
    }
    const Extended lx = Log(x);
    const Extended l = lx - Ln_2;
    return {y, l, Lib_Error * std::fabs(lx) + U * (2 * Ln_2 + std::fabs(l)), 0x1p-16445L};
}

// ln Gamma(a + 1) for df = 2a whole and below 32 from exact integers: n!
// for a = n, and (2n+1)!! sqrt(pi) / 2^(n+1) for a = n + 1/2; every integer
// here is below 2^64 and exact, so only the logarithms round.
Bounded Log_Gamma_Small_Of(int df)
{
    if (df % 2 == 0) {
        Extended f = 1;
        for (int k = 2; k <= df / 2; ++k)
            f *= k;
        const Extended v = Log(f);
        return {v, Lib_Error * v};
    }
    const int n = (df - 1) / 2;
    Extended f = 1;
    for (int k = 3; k <= 2 * n + 1; k += 2)
        f *= k;
    const Extended lf = Log(f);
    const Extended lp = 0.5L * Log(Pi);
    const Extended v = (lf - (n + 1) * Ln_2) + lp;
    // ln f (Lib_Error), (n + 1) ln 2 (the constant and the product), ln pi
    // (the constant's rounding is U/pi absolute on ln pi, Lib_Error of it),
    // two additions.
    return {v, Lib_Error * (lf + lp) + 2 * U * (n + 1) * Ln_2 + U +
                   U * (std::fabs(lf - (n + 1) * Ln_2) + std::fabs(v))};
}

// The same from a table made once (a constant after its first use; the
// values and bounds are those above).
Bounded Log_Gamma_Small(int df)
{
    static const std::array<Bounded, 32> table = [] {
        std::array<Bounded, 32> t{};
        for (int k = 1; k < 32; ++k)
            t[static_cast<std::size_t>(k)] = Log_Gamma_Small_Of(k);
        return t;
    }();
    return table[static_cast<std::size_t>(df)];
}

// ln(y^a e^-y / Gamma(a + 1)), the factor in front of the series of P (and,
// times a, of the fraction of Q). Below a = 16 directly, the terms being at
// most of the size of the result or of ln Gamma; from 16 in Stirling's form
// a (log1p(mu) - mu) - ln(2 pi a)/2 - sigma(a), mu = (y - a)/a, where the
// large terms a ln y, y and ln Gamma(a + 1) cancel in the formula rather
// than in the arithmetic.
Bounded Log_Prefix(Extended a, const Half_X& h, int whole_df)
{
    const Extended y = h.y;
    if (a < 16) {
        const Bounded g = (whole_df > 0 && whole_df < 32) ? Log_Gamma_Small(whole_df)
                                                          : Log_Gamma_Plus_One(a);
        const Extended ay = a * h.ln_y;
        const Extended v = (ay - y) - g.value;
        return {v, g.error + a * h.ln_y_error + h.y_error +
                       U * (std::fabs(ay) + std::fabs(ay - y) + std::fabs(v))};
    }
    const Bounded s = Stirling_Correction(a);
    // ln(2 pi a): the constant and the product two roundings of the
    // argument (2 U absolute on the logarithm), the logarithm Lib_Error.
    const Extended l2pa = Log(Two_Pi * a);
    const Extended half_log = 0.5L * l2pa;
    const Extended half_log_error = 0.5L * (Lib_Error * l2pa + 2 * U);
    const Extended mu = (y - a) / a;
    Extended main, main_error;
    if (mu > -0.5L) {
        // mu carries two roundings (y - a and the quotient), which move
        // a (log1p(mu) - mu) by at most a |mu|^2 / (1 + mu) 2U (its
        // derivative in mu is -mu / (1 + mu)); then the product.
        const Bounded L = Log1p_Minus(mu);
        main = a * L.value;
        main_error = a * L.error + 2 * U * a * std::fabs(mu) * (std::fabs(mu) / (1 + mu)) +
                     U * std::fabs(main);
    } else {
        // Far below the mode: no cancellation between the two terms.
        // ln y - ln a rather than ln(y/a): y/a may fall below the range.
        const Extended la = Log(a);
        const Extended diff = h.ln_y - la;
        const Extended l = a * diff;
        const Extended d = y - a;
        main = l - d;
        main_error = a * (h.ln_y_error + Lib_Error * la + U * std::fabs(diff)) + h.y_error +
                     U * (std::fabs(l) + std::fabs(d) + std::fabs(main));
    }
    const Extended v = (main - half_log) - s.value;
    return {
        v, main_error + half_log_error + s.error + U * (std::fabs(main - half_log) + std::fabs(v))};
}

}  // namespace

// The power series P(a, y) = prefix (1 + S), S = sum_{n>=1} y^n / ((a+1)...(a+n)),
// every term positive and each ratio y/(a + n) below the one before. A term
// after n steps carries 3n U (a + n, the quotient, the product), the sum of
// N terms N U more of its size, and the loop stops once the rest, below
// t r / (1 - r) for the last term t and the next ratio r < 1, is below U/4
// of the sum. Returns S with its absolute error.
Bounded gamma_detail::Series_Sum(Extended a, Extended y)
{
    Extended term = 1, sum = 0;
    for (int n = 1; n < 100000; ++n) {
        term *= y / (a + n);
        sum += term;
        const Extended r = y / (a + n + 1);
        if (r < 1 && term * r <= 0.25L * U * sum * (1 - r))
            return {sum, 1.01L * (4 * n + 1) * U * sum};
    }
    return {sum, Inf};
}

namespace {

// Legendre's continued fraction Q(a, y) = prefix a h, h = 1/T_0,
//   T_k = b_k + a_(k+1) / T_(k+1),  b_k = y - a + 2k + 1,  a_k = -k (k - a),
// for y >= a, and y >= 1 where a < 1 (Numerical Recipes, 3rd ed., 6.2; the
// even part of the S-fraction of Gamma(a, y)). The value is the limit of
// the finite fractions with T_N = b_N, and their tails obey, by induction
// down from N (each map t -> b_k + a_(k+1)/t is monotone for t > 0):
//   where k + 1 > a (a_(k+1) < 0):  k + 1 - a <= T_k <= b_k, since
//     (k + 1)(k + 1 - a) / (k + 2 - a) <= y + k exactly when
//     y (k + 2 - a) + a - 1 >= 0, true for a >= 1, and for a < 1 as y >= 1;
//   where k + 1 <= a (a_(k+1) >= 0):  b_k <= T_k <= b_k + a_(k+1) / L_(k+1),
//     L_(k+1) the lower bound of T_(k+1) (b_(k+1), or k + 2 - a).
// So every tail is positive, T_0 is a monotone function of T_n, and the
// exact h lies between the two values of the fraction evaluated backwards
// from the two ends of T_n's interval: their difference bounds the
// truncation, n doubling until it is below U/4 of h. The backward pass's
// rounding is bounded as it goes: T_k's relative error is
//   E_k = (2U b_k + |q| (3U + E_(k+1))) / T_k + U,  q = a_(k+1) / T_(k+1)
// (b_k two roundings, a_(k+1) two, the quotient one, the sum one), which is
// damped by |q| / T_k, the fraction's contraction at each level.
struct Fraction_Pass {
    Extended h, rel_error;
};

// The backward pass from the two ends of T_n's interval at once: two
// independent passes, side by side so that one's divisions overlap the
// other's; each is T_k = b_k + a_(k+1) / T_(k+1) down to T_0 with its E_k
// as above, giving h = 1/T_0 and its relative error E_0 + U.
struct Fraction_Passes {
    Fraction_Pass lo, hi;
};

Fraction_Passes Fraction_Backward_Both(Extended a, Extended ym, int n, Extended t_lo, Extended t_hi)
{
    Extended T0 = t_lo, E0 = 0, T1 = t_hi, E1 = 0;
    for (int k = n - 1; k >= 0; --k) {
        const Extended kp = k + 1;
        const Extended ak = -kp * (kp - a);
        const Extended b = ym + (2 * k + 1);
        const Extended q0 = ak / T0;
        const Extended q1 = ak / T1;
        T0 = b + q0;
        T1 = b + q1;
        E0 = (2 * U * b + std::fabs(q0) * (3 * U + E0)) / T0 + U;
        E1 = (2 * U * b + std::fabs(q1) * (3 * U + E1)) / T1 + U;
    }
    return {{1 / T0, E0 + U}, {1 / T1, E1 + U}};
}

Bounded Fraction_Value(Extended a, Extended y)
{
    const Extended ym = y - a;  // exact for y <= 2a (Sterbenz); else one rounding, counted in E
    int n = 4 + static_cast<int>(std::min<Extended>(120 / y, 4000));
    for (; n <= (1 << 17); n *= 2) {
        const Extended kp = n + 1;
        const Extended b_n = ym + (2 * n + 1);
        const Extended a_n1 = -kp * (kp - a);
        Extended lo, hi;
        if (kp > a) {
            lo = kp - a;
            hi = b_n;
        } else {
            const Extended low_next = (kp + 1 <= a) ? ym + (2 * n + 3) : kp + 1 - a;
            lo = b_n;
            hi = b_n + a_n1 / low_next;
        }
        // The ends widened by 4 U each, for their own roundings.
        lo *= 1 - 4 * U;
        hi *= 1 + 4 * U;
        const Fraction_Passes both = Fraction_Backward_Both(a, ym, n, lo, hi);
        const Fraction_Pass& p = both.lo;
        const Fraction_Pass& q = both.hi;
        const Extended spread = std::fabs(p.h - q.h) / std::min(p.h, q.h);
        if (spread <= 0.25L * U || n >= (1 << 17)) {
            const Extended h = (p.h + q.h) / 2;
            const Extended e = spread / 2 + std::max(p.rel_error, q.rel_error) + U;
            return {h, 1.01L * e * h};
        }
    }
    return {0, Inf};
}

}  // namespace

// e^(z^2) erfc(z) for z >= 0 with its relative error. Below 8 from Erfc
// (Erfc_Error, elementary.h, counted as 16 U), e^(z^2) (Exp_Error) and their
// product; there z^2 < 64 and the rounding of z moves erfc by at most
// (2 z^2 + 2) U relative (the slope of ln erfc in ln z is below 2 z^2 + 2),
// which the caller counts. From 8 on the asymptotic series
// 1/(z sqrt(pi)) sum (-1)^n (2n-1)!! / (2z^2)^n (A&S 7.1.23), whose
// remainder for real z is below the first term left out (A&S 7.1.24);
// each term n roundings and the sum n more.
Bounded gamma_detail::Erfcx(Extended z, Extended z2)
{
    if (z < 8) {
        const Extended v = Exp(z2) * Erfc(z);
        return {v, 16 * U + Exp_Error + 2 * U};
    }
    const Extended w = 1 / (2 * z2);
    Extended term = 1, sum = 1;
    for (int n = 1; n < 60; ++n) {
        term *= -(2 * n - 1) * w;
        if (std::fabs(term) <= U * sum)
            return {sum / (z * Sqrt_Pi), (3 * n + 8) * U};
        sum += term;
    }
    return {sum / (z * Sqrt_Pi), Inf};
}

namespace {

// ln(1 - X) for 0 < X < 1, without the library's log1p: s = 1 - X rounded
// and d = (1 - s) - X, which is (1 - X) - s exactly (Fast2Sum, 1 >= X; 1 -
// s is exact, by Sterbenz's lemma for s >= 1/2 and being X itself for X >=
// 1/2, where s = 1 - X is exact). Then ln(1 - X) = ln s + ln(1 + delta),
// delta = d / s, |d| <= U (1 - X) (the rounding of 1 - X), so |delta| <=
// 1.01 U and ln(1 + delta) = delta to within delta^2 <= 1.01 U |delta|. s
// is normal (1 - X >= 2^-64), so Log is within Log_Error of ln s,
// relative; the quotient d / s and the last sum round once each. Absolute
// bound; for X small it is relative to ln(1 - X), about -X, as log1p's.
Bounded Log_One_Minus(Extended X)
{
    const Extended s = 1 - X;
    const Extended d = (1 - s) - X;
    const Extended ls = Log(s);
    const Extended q = d / s;
    const Extended v = ls + q;
    return {v, 1.01L * (Log_Error * std::fabs(ls) + 2.02L * U * std::fabs(q) + U * std::fabs(v))};
}

// ln(1 + r) - r for -1/2 <= r <= 1 (Temme's region), as Log1p_Minus
// (log_gamma.h) but without a test or an error sum in the loop: with u =
// r / (2 + r), |u| <= 1/3, ln(1 + r) = 2 atanh(u) and r - 2u = r u give
//   ln(1 + r) - r = -r u + 2 u^3 S(u^2),  S(w) = sum_{k>=0} w^k / (2k + 3),
// S over K terms, K from |u| (so that |u|^(2K+1) <= 2^-74, far below the
// result, which is at least u^2/2), as S_even(w^2) + w S_odd(w^2), the
// sums of its even and odd powers each by Horner's rule in W = w^2 (two
// chains of K/2 steps, which the processor overlaps, where one Horner's
// rule in w would be a single chain of K), and the terms left out below
// w^K / ((2K + 3)(1 - w)) (they fall by w <= 1/9), w^K at most a power of
// two for each K. Roundings: u two (2 + r and the quotient), r u three;
// w five, W eleven. Every term of S is positive, so its error is the sum
// of its terms' (to first order): the k-th term, w^k / (2k + 3), carries
// its constant's one, the sum by which it enters its half (one), 13 a
// step of Horner's rule after (W's eleven, the product and the sum), so
// 13 k/2 for even k, and for odd k 13 (k - 1)/2 and w's five and the
// product by it; the last sum one: at most 6.5 k + 3 in all, so S's error
// is below U (3 S + 3.25 w / (1 - w)) (6.5 k / (2k + 3) < 3.25); u^3
// eight and the product with S one; the sum one of the result. Absolute
// bound.
Bounded Temme_Log1p_Minus(Extended r)
{
    static constexpr Extended Inv_Odd[24] = {
        1.0L / 3,  1.0L / 5,  1.0L / 7,  1.0L / 9,  1.0L / 11, 1.0L / 13, 1.0L / 15, 1.0L / 17,
        1.0L / 19, 1.0L / 21, 1.0L / 23, 1.0L / 25, 1.0L / 27, 1.0L / 29, 1.0L / 31, 1.0L / 33,
        1.0L / 35, 1.0L / 37, 1.0L / 39, 1.0L / 41, 1.0L / 43, 1.0L / 45, 1.0L / 47, 1.0L / 49};
    const Extended u = r / (2 + r);
    const Extended au = std::fabs(u);
    const int K = au <= 0x1p-20L   ? 2
                  : au <= 0x1p-10L ? 4
                  : au <= 0x1p-6L  ? 6
                  : au <= 0x1p-4L  ? 9
                  : au <= 0x1p-3L  ? 12
                  : au <= 0x1p-2L  ? 18
                                   : 24;
    const Extended w = u * u;
    const Extended W = w * w;
    const int top_even = (K - 1) & ~1, top_odd = (K - 2) | 1;
    Extended S_even = Inv_Odd[top_even], S_odd = Inv_Odd[top_odd];
    for (int k = top_even - 2; k >= 0; k -= 2)
        S_even = S_even * W + Inv_Odd[k];
    for (int k = top_odd - 2; k >= 1; k -= 2)
        S_odd = S_odd * W + Inv_Odd[k];
    const Extended S = S_even + w * S_odd;
    const Extended ru = r * u;
    const Extended u3 = u * w;
    const Extended series = 2 * u3 * S;
    const Extended v = series - ru;
    // w^K at most its value at the end of K's range of |u|: (2^-20)^4,
    // (2^-10)^8, (2^-6)^12, (2^-4)^18, (2^-3)^24, (2^-2)^36, (1/3)^48.
    const Extended wk = K <= 4 ? 0x1p-80L : K <= 18 ? 0x1p-72L : 0x1p-76L;
    const Extended one_minus_w = 1 - w;
    const Extended left_out = 2 * std::fabs(u3) * wk / ((2 * K + 3) * one_minus_w);
    const Extended s_error = U * (3 * S + 3.25L * w / one_minus_w);
    return {v, 1.01L * (3 * U * std::fabs(ru) + 2 * std::fabs(u3) * (9 * U * S + s_error) +
                        U * std::fabs(v) + left_out)};
}

// floor(v) or floor(v) + 1, for 0 <= v < 2^31: the double nearest v is
// at least floor(v) (rounding to nearest keeps the order, and whole numbers
// are doubles) and at most floor(v) + 1, and its conversion truncates in
// SSE; a conversion of the extended value itself sets the x87 control word
// to truncation and back, which costs more than the tail's sums. Where the
// bins index tables for their upper ends, one bin more takes a larger bound
// only.
int Bin_At_Least(Extended v) { return static_cast<int>(static_cast<double>(v)); }

// sigma(a) = ln Gamma*(a) for a >= 50, as Stirling_Correction (log_gamma.h)
// gives it but with the terms this range needs and the caller's 1/a: the
// series' remainder has the sign of the first term left out and is below it
// (DLMF 5.11.ii), which after 1/(1188 a^9) is 691/(360360 a^11) < 4e-22 at
// a = 50, and after 1/(1260 a^5) is 1/(1680 a^7) < 3.6e-22 from a = 400.
// Roundings: 1/a one, the product by it one, 1/12 one and the first step's
// difference one; the rest of the sum is below 1/(30 a^2) < 2^-16 of the
// leading term, so its own roundings (w = 1/a^2 three, each constant and
// step one or two) add below 2^-12 U: under 6 U of the value in all.
Bounded Sigma_Large(Extended a, Extended inv_a)
{
    const Extended w = inv_a * inv_a;
    Extended p, truncation;
    if (a < 400) {
        p = Stirling_Sum(w, 5);
        const Extended w2 = w * w;
        truncation = 0.001918L * (w2 * w2) * w * inv_a;
    } else {
        p = Stirling_Sum(w, 3);
        truncation = 5.96e-4L * (w * w) * w * inv_a;
    }
    const Extended v = p * inv_a;
    return {v, 6 * U * v + 1.01L * truncation};
}

struct Core {
    Extended log_value, error;                                    // of the tail computed
    bool upper;                                                   // which one that is
    Extended slope = std::numeric_limits<Extended>::quiet_NaN();  // x f(x) / T(x), if given
    Extended slope_error = 64 * U;                                // its relative bound
    // The tail asked for itself and its relative bound, where asked for and
    // given (Uniform): log_value is then NaN and error infinite.
    Extended value = std::numeric_limits<Extended>::quiet_NaN();
    Extended value_error = Inf;
};

// Temme's uniform expansion for a >= 50 and a/2 <= y <= 2a, in the form that
// keeps Gamma*(a) = Gamma(a) / (sqrt(2 pi / a) (a/e)^a) apart, so that its
// remainder has a proof (the argument in full in
// make_uniform_coefficients.py, which writes uniform_coefficients.h):
//   Q = e^(-z^2) B / Gamma*(a),  B = A erfcx(z)/2 + H / sqrt(2 pi a) + eps,
//   P likewise with -H (below the transition, eta < 0),
// z^2 = a eta^2/2 = -a (log1p(mu) - mu), A = sum_{k<N} g_k(0) a^-k
// (Stirling's coefficients of Gamma*), H = sum_{k<N} h_k(eta) a^-k. With
// t = a nu, zeta^2/2 = nu - 1 - ln nu, Q is sqrt(a/2pi)/Gamma*(a) times
// Int_eta^inf e^(-a zeta^2/2) f(zeta), f = zeta/(nu - 1); N integrations by
// parts on [eta, rho], rho = eta + delta (eta - delta for P), give A, H and
// an exact remainder, bounded by
//  - a^-N sup|g_N| E(eta) over [eta, rho]: sup|g_N| <= Uniform_Rem[N-1] at
//    the next r >= |eta| + delta, from the Taylor coefficients f_n and
//    Cauchy's |f_n| <= (33/7) 3.3^-n (f is analytic in |zeta| < 2 sqrt(pi),
//    and |f| <= 33/7 on |zeta| = 3.3);
//  - the pieces beyond rho, at most e^-T times (sqrt 2 + sum |g_k(0)| a^-k)
//    E(eta) + (2 + sum a^-k |h_k(rho)|) / sqrt(2 pi a) in these units, with
//    T = a |eta| delta + a delta^2/2 >= 60 for delta = sqrt(121/a) (the
//    normal tail falls by e^-T over delta; f <= 1 above zeta = 0 and
//    f <= sqrt 2 + 2|zeta| below it);
//  - the Taylor polynomials of h_k at the centre of eta's bin, cut after
//    Uniform_J[c][i][k] powers for |eta - centre| <= 1/64 + 2^-40 and
//    a >= A_c (Uniform_A_Class, the largest at or below a): the rests,
//    times A_c^-k >= a^-k, add up to Uniform_J_Rest[c][i].
// N is the least with the first bound below 2^-70 of E (12 to 14 at a = 50,
// 6 at a = 1000). Roundings: z^2 (Temme_Log1p_Minus's or Log1p_Minus's bound times a, and the
// roundings of mu, y - a being exact by Sterbenz), erfcx (its own, plus
// z's move, below), eta's (through |h_k'|, Uniform_H_Slope), H's sums (on
// the sum of absolute terms, below), A's sum, sqrt(2 pi a), the final
// logarithm, and Sigma_Large's bound for ln Gamma*. Every bound is relative to the
// B computed, which must be positive. verify_bounds checks the results
// against the arbiter (gamma/verify_bounds_results.txt).
Core Uniform(Extended a, Extended y, bool want_upper, bool want_value)
{
    const Extended mu = (y - a) / a;
    // Below |mu| = 1/4 the series without a call; from there Log1p_Minus (the
    // library's log1p) rather than the series' 12 to 24 terms.
    const Bounded L = std::fabs(mu) < 0.25L ? Temme_Log1p_Minus(mu) : Log1p_Minus(mu);
    const Extended t = -L.value;  // eta^2 / 2
    const Extended z2 = a * t;
    const Extended z2_error = a * L.error + 2 * U * a * std::fabs(mu) * (std::fabs(mu) / (1 + mu)) +
                              U * z2;
    const Extended eta = std::copysign(Root(2 * t), mu);
    // |eta - exact| from t's error (|sqrt(2t') - sqrt(2t)| <= 2 |t' - t| /
    // sqrt(2t), or <= sqrt(2 |t' - t|) at t = 0) and the square root's
    // rounding; 3 U more, so that |eta| + eta_error below rounds to at least
    // the exact |eta|.
    const Extended t_error = L.error + 2 * U * std::fabs(mu) * (std::fabs(mu) / (1 + mu));
    const Extended eta_error = t > 0
                                   ? 1.01L * (2 * t_error / std::fabs(eta) + 3 * U * std::fabs(eta))
                                   : Root(2 * t_error);
    const Extended z = Root(z2);
    // erfcx(z) for both tails: from 8 on as Erfcx gives it; below 8 by
    // special::Erfcx directly (Erfcx_Error): z is within dz of the exact root of z^2 (z^2's
    // error over z, twice what it moves the root by, and the root's
    // rounding; at z = 0 the root of z^2's error), and |d ln erfcx / dz| =
    // 2/(sqrt(pi) erfcx(z)) - 2z lies in [sqrt(z^2 + 4/pi) - z, sqrt(z^2 + 2)
    // - z) by A&S 7.1.13, so below sqrt 2 for every z >= 0: erfcx moves by at
    // most 1.4143 dz relative.
    const bool small_z = z < 8;
    Bounded ex;
    Extended E_error_rel;
    if (small_z) {
        const Extended dz = z > 0 ? 1.01L * (z2_error / z + U * z) : Root(z2_error);
        ex = {special::Erfcx(z), Erfcx_Error};
        E_error_rel = ex.error + 1.4143L * dz;
    } else {
        ex = Erfcx(z, z2);
        E_error_rel = ex.error + 2 * (z2_error + U);
    }
    const Extended E = ex.value / 2;
    const Extended E_error = E * E_error_rel;

    const Extended abs_eta = std::fabs(eta) + eta_error;  // at least the exact |eta|
    const Extended inv_a = 1 / a;
    // delta within a few U of sqrt(121/a), so a delta^2/2 >= 60 still.
    const Extended delta = Root(121 * inv_a);
    // The piece's end |eta| + delta, rounded up (the bins are upper ends).
    const int rho_bin = Bin_At_Least((abs_eta + delta) * (16 + 0x1p-56L));
    // eta's bin, [(i - 26)/32, (i - 25)/32), and its centre (2i - 51)/64:
    // the bin is floor(v) or one off where v is within rounding of a whole
    // number, so |eta - centre| <= 1/64 + 2^-40, the radius of the tables.
    const Extended v_bin = eta * 32 + 26;
    const int sb = Bin_At_Least(v_bin);
    const bool upper = mu >= 0;
    if (!(rho_bin < Uniform_Rho_Bins && v_bin >= 1 && sb < Uniform_Signed_Bins))
        return {0, Inf, upper};

    int n = 1;
    Extended scale = inv_a;  // a^-n
    while (n < Uniform_Terms && scale * Uniform_Rem[n - 1][rho_bin] > 0x1p-70L) {
        ++n;
        scale *= inv_a;
    }
    const Extended remainder = 1.01L * scale * Uniform_Rem[n - 1][rho_bin];

    // H = sum_{k<n} a^-k h_k(eta), h_k by its Taylor polynomial at the
    // bin's centre, in e = eta - centre, of Uniform_J[c][sb][k] powers,
    // split into its even and odd powers, each by Horner's rule in w = e^2
    // (h_k = even(w) + e odd(w)): independent chains of about J/2 steps,
    // which the processor overlaps, where one Horner's rule in e would be a
    // single chain of J. e rounds once, by at most U/63: with eta's own
    // error, an error of the point at which h is taken, counted through
    // Uniform_H_Slope. Roundings of a term d_km e^m a^-k, to first order:
    // the coefficient's 1; w's, raised to the power m/2 or less, m/2;
    // Horner's rule in w two a step it goes through, m or less; the product
    // by e and the sum of the halves two; a^-k (k - 1 products of 1/a,
    // which rounds once) 2k - 1, the product by it one, and the sum over k
    // at most n: below 2 J + 3 n + 4 in all, J the most powers of any k.
    // H's rounding is at most that many U of the sum of the absolute terms,
    // which is at most Uniform_H_Bin_Abs[c][sb] (the script's upper bound,
    // for A_c^-k >= a^-k, |e| <= 1/64 + 2^-40 and every k < 16).
    int c = 0;
    while (c + 1 < Uniform_A_Classes && a >= Uniform_A_Class[c + 1])
        ++c;
    const unsigned char* powers = Uniform_J[c][sb];
    const unsigned short* starts = Uniform_D_Start[sb];
    const Extended e = eta - (2 * sb - 51) * 0x1p-6L;
    const Extended w = e * e;
    // Each h_k's Horner's rule written out from its highest power down
    // (entered by the number of powers, each power into its half; the
    // halves start at 0, so their first steps are exact).
    static_assert(Uniform_Most_Powers <= 12);
    Extended A = 0, H = 0, s = 1;
    int most = 0;
    for (int k = 0; k < n; ++k) {
        const Extended* d = Uniform_D + starts[k];
        Extended even = 0, odd = 0;
        most = std::max(most, static_cast<int>(powers[k]));
        switch (powers[k]) {
        case 12:
            odd = odd * w + d[11];
            [[fallthrough]];
        case 11:
            even = even * w + d[10];
            [[fallthrough]];
        case 10:
            odd = odd * w + d[9];
            [[fallthrough]];
        case 9:
            even = even * w + d[8];
            [[fallthrough]];
        case 8:
            odd = odd * w + d[7];
            [[fallthrough]];
        case 7:
            even = even * w + d[6];
            [[fallthrough]];
        case 6:
            odd = odd * w + d[5];
            [[fallthrough]];
        case 5:
            even = even * w + d[4];
            [[fallthrough]];
        case 4:
            odd = odd * w + d[3];
            [[fallthrough]];
        case 3:
            even = even * w + d[2];
            [[fallthrough]];
        case 2:
            odd = odd * w + d[1];
            [[fallthrough]];
        default:
            even = even * w + d[0];
        }
        H += (even + e * odd) * s;
        A += Uniform_G[k] * s;
        s *= inv_a;
    }
    // sum_{k<n} |g_k(0)| a^-k, at most the class's bound.
    const Extended A_abs = Uniform_G_Abs_Class[c];
    const Extended H_error = (2 * most + 3 * n + 4) * U * Uniform_H_Bin_Abs[c][sb];
    const Extended root = Root(Two_Pi * a);
    const Extended R = H / root;
    const Extended R_error = (H_error + Uniform_J_Rest[c][sb] +
                              Uniform_H_Slope * (eta_error + U / 63) +
                              8.76e-27L * (2 + Uniform_H_Abs)) /
                                 root * 1.01L +
                             4 * U * std::fabs(R);
    const Extended eps = remainder + 8.76e-27L * (1.4143L + Uniform_G_Abs);
    const Bounded sigma = Sigma_Large(a, inv_a);  // ln Gamma*(a)
    const Extended AE = A * E;
    const Extended AE_error = A_abs * E_error + (2 * n + 3) * U * A_abs * E + eps * (E + E_error);
    const Extended B = upper ? AE + R : AE - R;
    if (!(B > 0))
        return {0, Inf, upper};
    const Extended B_rel = (AE_error + R_error) / B + 2 * U;
    if (want_upper != upper && small_z) {
        // The other tail directly, without ln(1 - e^L) from the first:
        // P + Q = 1, so with Gamma*(a) = e^sigma, the tail asked for is
        // 1 - X, X = B e^-w, w = z^2 + sigma, the first tail (B as above).
        // That tail is below 1/2 for y >= a, where Q < 1/2 (the median of
        // the gamma distribution lies below its mean a), and below about 1/2
        // + 1/(3 sqrt(2 pi a)) < 0.52 for y < a. X's error, relative: B's
        // (B_rel), e^-w's (Exp_Error, and w's error: z^2's, sigma's and the
        // sum's rounding, U w), and the product. An error dX moves
        // log1p(-X) by dX / (1 - X) (to first order), and the logarithm adds
        // its own (Log_One_Minus). So a tail near 1 (X small) keeps a bound
        // relative to X, not of a unit of 1.
        const Extended w = z2 + sigma.value;
        const Extended ew = Exp(-w);
        const Extended ew_rel = Exp_Error + z2_error + sigma.error + U * w;
        const Extended X = B * ew;
        if (!(X > 0 && X < 1))
            return {0, Inf, want_upper};
        const Extended X_error = 1.01L * X * (B_rel + ew_rel + U);
        // The other tail's slope: x f = e^(-z^2) sqrt(a / (2 pi)) e^-sigma (see
        // the end), so x f / (1 - X) = sqrt(a / (2 pi)) e^-w / (1 - X): e^-w's
        // error, 1 - X's (X's error over 1 - X, and its rounding), 4 U for the
        // square root of a / (2 pi) and 2 U for the product and the quotient.
        const Extended one_minus = 1 - X;
        const Extended slope = Root(a / Two_Pi) * ew / one_minus;
        const Extended slope_error = 1.01L * (ew_rel + (X_error + U) / one_minus + 6 * U);
        // The tail itself: 1 - X, X's error over it and the subtraction's
        // rounding.
        if (want_value)
            return {std::numeric_limits<Extended>::quiet_NaN(), Inf, want_upper, slope,
                    slope_error, one_minus, 1.01L * (X_error / one_minus + U)};
        const Bounded log_1mX = Log_One_Minus(X);
        const Extended v = log_1mX.value;
        return {v, 1.01L * (X_error / (1 - X) + log_1mX.error), want_upper, slope, slope_error};
    }
    // The tail computed itself, B e^-w, w = z^2 + sigma as above: B's error,
    // e^-w's and the product's rounding, where e^-w (w <= 11000) and the
    // product are normal; elsewhere its logarithm as below.
    if (want_value && want_upper == upper && z2 + sigma.value <= 11000) {
        const Extended w = z2 + sigma.value;
        const Extended T = B * Exp(-w);
        if (T >= std::numeric_limits<Extended>::min()) {
            const Extended ew_rel = Exp_Error + z2_error + sigma.error + U * w;
            return {std::numeric_limits<Extended>::quiet_NaN(),
                    Inf,
                    upper,
                    Root(a / Two_Pi) / B,
                    1.01L * (B_rel + 4 * U),
                    T,
                    1.01L * (B_rel + ew_rel + U)};
        }
    }
    const Extended log_B = Log(B);
    const Extended v = (log_B - z2) - sigma.value;
    // The slope of the tail computed, free: x f(x) = y^a e^-y / Gamma(a) =
    // e^(-z^2) sqrt(a / (2 pi)) / Gamma*(a), so x f / T = sqrt(a / (2 pi)) / B.
    // Its relative error: B's, the constant's rounding, the quotient a /
    // (2 pi), the square root (half its argument's, and its own) and the last
    // quotient, 4 U more (1.01 for the second order).
    return {v,
            1.01L * (z2_error + B_rel + sigma.error + Lib_Error * std::fabs(log_B) +
                     2 * U * (std::fabs(v) + std::fabs(sigma.value))),
            upper, Root(a / Two_Pi) / B, 1.01L * (B_rel + 4 * U)};
}

// Q by finite sums for whole df <= 40 and a <= y <= 1000: for whole a = n,
// Q = e^-y sum_{k<n} y^k / k!; for a = n + 1/2, Q = erfc(sqrt y) +
// e^-y sum_{k<n} y^(k+1/2) / Gamma(k + 3/2) (A&S 6.5.13, 26.4.4). Both as
// e^-y B with B a sum of positive terms by Horner's rule (3 roundings a
// step, 3n U), erfcx (its own and 2y U from the rounding of sqrt y), and
// the final logarithm (Lib_Error) and difference.
Core Finite_Sum(int df, Extended y)
{
    const int n = df / 2;
    Extended s = 1;
    if (df % 2 == 0) {
        // y / k apart from s, so the divisions need not wait for the sum
        // (three roundings a step either way).
        for (int k = n - 1; k >= 1; --k)
            s = 1 + s * (y / k);
        const Extended log_s = Log(s);
        const Extended v = log_s - y;
        // x f(x) = y^n e^-y / (n - 1)!, so x f / Q = y^n / ((n - 1)! s):
        // y^n <= 1000^20 and (n - 1)! <= 19! < 2^64 (exact), a few dozen
        // roundings in all.
        Extended yn = y, fact = 1;
        for (int k = 2; k <= n; ++k) {
            yn *= y;
            fact *= k - 1;
        }
        return {v, 1.01L * ((3 * n + 1) * U + Lib_Error * std::fabs(log_s) + U * std::fabs(v)),
                true, yn / (fact * s)};
    }
    for (int j = n - 1; j >= 1; --j)
        s = 1 + s * (y / (j + 0.5L));
    const Extended r = std::sqrt(y);
    const Bounded ex = Erfcx(r, y);
    const Extended B = ex.value + (n > 0 ? 2 * r / Sqrt_Pi * s : 0);
    const Extended log_B = Log(B);
    const Extended v = log_B - y;
    const Extended rel = ex.error + (2 * y + 3 * n + 6) * U;
    return {v, 1.01L * (rel + Lib_Error * std::fabs(log_B) + U * std::fabs(v)), true};
}

// Q for a < 1 and a <= y < 1, where P is near 1 and its complement would
// lose digits: from the series of the lower function (A&S 6.5.29),
//   Q = (1 - y^a / Gamma(a + 1)) - a (y^a / Gamma(a + 1)) S,
//   S = sum_{n>=1} (-1)^n y^n / (n! (a + n))
// (Gautschi, ACM TOMS 5, 1979, for small a), the first part as
// -expm1(u), u = a ln y - ln Gamma(a + 1), without cancellation. The terms
// of S alternate and fall by y/(n + 1) < 1/2, so the rest is below the
// first term left out; each term carries 2n + 2 roundings and the sum N
// more. The two parts of Q cancel by at most a factor of about 5 (Q is
// near a E1(y) + a (gamma + ln y)... which stays above a fifth of either
// part for y < 1); the bound is formed from the parts' sizes, so it holds
// whatever the cancellation.
Core Small_A(Extended a, const Half_X& h)
{
    const Extended y = h.y;
    const Bounded g = Log_Gamma_Plus_One(a);
    const Extended ay = a * h.ln_y;
    const Extended u = ay - g.value;
    const Extended u_error = a * h.ln_y_error + U * std::fabs(ay) + g.error + U * std::fabs(u);
    const Extended eu = Exp(u);
    const Extended T1 = -std::expm1(u);
    const Extended T1_error = eu * u_error + Lib_Error * std::fabs(T1);
    Extended q = 1, S = 0, S_error = 0, next = 0;
    int n = 1;
    for (; n < 200; ++n) {
        q *= y / n;
        const Extended t = q / (a + n);
        if (t <= 0x1p-70L * std::fabs(S)) {
            next = t;
            break;
        }
        S += (n % 2 == 0) ? t : -t;
        S_error += (2 * n + 2 + n) * U * t;
    }
    S_error += next;
    const Extended T2 = -(a * eu) * S;
    const Extended T2_error = std::fabs(T2) * (u_error + Exp_Error + 3 * U) + a * eu * S_error;
    const Extended Q = T1 + T2;
    if (!(Q > 0))
        return {0, Inf, true};
    const Extended Q_error = T1_error + T2_error + U * Q;
    const Extended v = Log(Q);
    return {v, 1.01L * (Q_error / Q + Lib_Error * std::fabs(v)), true};
}

}  // namespace

Fast_Tail Fast_Log_Tail(Extended x, Extended df, bool upper, Tail_Extra extra)
{
    const bool density = extra == Tail_Extra::Density;
    using namespace special;
    if (!(x > 0))
        return {upper ? 0.0L : -Inf, 0, Inf, Inf, Tail_Method::Zero};
    if (!(df >= 0x1p-16381L) || !std::isfinite(df))
        return {0, Inf, 0, 0, Tail_Method::Zero};
    if (std::isinf(x))
        return {upper ? -Inf : 0.0L, 0, -Inf, -Inf, Tail_Method::Zero};
    const Extended a = df / 2;
    // y = x/2 is exact but for subnormal x (Halve); its logarithm and the
    // prefix only where a method or the density needs them.
    const Extended y = x / 2;
    const int whole_df = Small_Whole(df);
    const bool whole = whole_df > 0 && whole_df <= 40;
    Half_X h{};
    Bounded prefix{0, Inf};
    bool have_prefix = false;
    const auto need_prefix = [&] {
        if (!have_prefix) {
            h = Halve(x);
            prefix = Log_Prefix(a, h, whole_df);
            have_prefix = true;
        }
    };
    if (extra == Tail_Extra::Prefix || extra == Tail_Extra::Density)
        need_prefix();

    // The regions: Temme's expansion where the series and the fraction
    // converge slowly (y near a, a large), the series of P below the mode
    // (its terms fall from the first), the finite sums where a is whole or
    // half-whole and y moderate (no iteration at all), the series of Q for
    // small a and y (where 1 - P would cancel), and the fraction above the
    // mode (its tails' bounds hold for y >= a, and for y >= 1 where a < 1).
    // Each method's bound is argued beside it.
    Core core;
    Tail_Method method;
    if (a >= 50 && y >= a / 2 && y <= 2 * a) {
        method = Tail_Method::Uniform;
        core = Uniform(a, y, upper, extra == Tail_Extra::Value);
    } else if (y < a) {
        // ln P = prefix + log1p(S): log1p's Lib_Error and S's own error
        // over 1 + S, and the sum's rounding.
        method = Tail_Method::Series;
        need_prefix();
        const Bounded s = Series_Sum(a, y);
        const Extended log_s = std::log1p(s.value);
        const Extended v = prefix.value + log_s;
        core = {v,
                1.01L * (prefix.error + s.error / (1 + s.value) + Lib_Error * log_s +
                         U * std::fabs(v) + h.y_error),
                false};
    } else if (whole && y <= 1000) {
        method = Tail_Method::Finite_Sum;
        core = Finite_Sum(whole_df, y);
    } else if (a < 1 && y < 1) {
        method = Tail_Method::Small_A;
        need_prefix();
        core = Small_A(a, h);
    } else {
        // ln Q = prefix + ln(a h): the product one rounding, the logarithm
        // Lib_Error, the sum one.
        method = Tail_Method::Fraction;
        need_prefix();
        const Bounded f = Fraction_Value(a, y);
        const Extended log_h = Log(a * f.value);
        const Extended v = prefix.value + log_h;
        core = {v,
                1.01L * (prefix.error + f.error / f.value + U + Lib_Error * std::fabs(log_h) +
                         U * std::fabs(v)),
                true};
    }
    // A method's slope only within 1e-6 relative (the callers' iterations
    // count no more); else the prefix's, as for the other methods.
    const bool slope = !std::isnan(core.slope) && core.slope_error <= 1e-6L;
    if (extra == Tail_Extra::Slope && !slope)
        need_prefix();
    const Extended log_density = density ? prefix.value + Log(a) - h.ln_y - Ln_2 : Inf;
    const Extended log_prefix = extra != Tail_Extra::None && !slope ? prefix.value : Inf;
    const Extended no_slope = std::numeric_limits<Extended>::quiet_NaN();
    if (!std::isnan(core.value))
        return {core.log_value, core.error,       log_density, log_prefix,      method,
                slope ? core.slope : no_slope, core.slope_error, core.value, core.value_error};
    if (core.upper == upper || !std::isfinite(core.error))
        return {core.log_value,  core.error, log_density,
                log_prefix,      method,     slope ? core.slope : no_slope,
                core.slope_error};
    // The other tail: ln(1 - T) = ln(-expm1(L)), L = ln T. An error e in L
    // moves it by e T / (1 - T) (to first order), which for T near 1 is e
    // over |L|: so a tail near 1 computed with an error small against |L|
    // gives its complement to the same relative accuracy. expm1 and the
    // logarithm add Lib_Error each.
    const Extended L = core.log_value;
    const Extended M = -std::expm1(L);
    if (!(M > 0))
        return {-Inf, Inf, log_density, log_prefix, method};
    const Extended T = Exp(L);
    // x f / (1 - T) = (x f / T) T / (1 - T): the slope's error, T's (L's
    // error, relative, and Exp's), M's (L's error times T / M, and expm1's),
    // the product and the quotient; given where it is normal and within 1e-6.
    const Extended other = slope ? core.slope * T / M : no_slope;
    const Extended other_error = 1.01L * (core.slope_error + core.error * (1 + T / M) + Exp_Error +
                                          Lib_Error + 2 * U);
    const bool given = other >= std::numeric_limits<Extended>::min() && other_error <= 1e-6L;
    // The complement itself where asked for and normal: M's relative error
    // as below without the logarithm's.
    const Extended m_error = 1.01L * (core.error * T / M + Lib_Error);
    if (extra == Tail_Extra::Value && M >= std::numeric_limits<Extended>::min())
        return {std::numeric_limits<Extended>::quiet_NaN(),
                Inf,
                log_density,
                log_prefix,
                method,
                given ? other : no_slope,
                other_error,
                M,
                m_error};
    const Extended v = Log(M);
    const Extended e = m_error + Lib_Error * std::fabs(v);
    return {v, e, log_density, log_prefix, method, given ? other : no_slope, other_error};
}
