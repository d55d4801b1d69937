#include "gamma_tails.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chi_square.h"
#include "temme_coefficients.h"

namespace {

// The unit roundoff of the extended format (round to nearest): every bound
// below is a multiple of it, counting each rounded operation once.
constexpr Extended U = 0x1p-64L;
constexpr Extended Inf = std::numeric_limits<Extended>::infinity();
constexpr Extended Sqrt_Pi = 1.77245385090551602729816748334114518L;
constexpr Extended Ln_2 = 0.693147180559945309417232121458176568L;

struct Bounded {
    Extended value, error;  // error: an absolute bound on the value
};

// Stirling's series for a >= 16 (chi_square.h) with its absolute error: the
// truncation and a few roundings of a value below 1/192.
Bounded Bounded_Stirling_Series(Extended a) { return {Stirling_Series(a), 1e-20L + 8 * U / a}; }

// ln Gamma(a + 1) for df < 32 from exact integers: n! for whole a = n, and
// (2n+1)!! sqrt(pi) / 2^(n+1) for a = n + 1/2; every integer here is below
// 2^64 and exact, so only the logarithms round.
Bounded Log_Gamma_Small(std::int32_t df)
{
    if (df % 2 == 0) {
        Extended f = 1;
        for (int k = 2; k <= df / 2; ++k)
            f *= k;
        const Extended v = std::log(f);
        return {v, 2 * U * (v + 1)};
    }
    const int n = (df - 1) / 2;
    Extended f = 1;
    for (int k = 3; k <= 2 * n + 1; k += 2)
        f *= k;
    const Extended v = std::log(f) - (n + 1) * Ln_2 + 0.5L * std::log(Pi);
    return {v, 4 * U * (std::log(f) + (n + 1) * Ln_2 + 1)};
}

// ln(y^a e^-y / Gamma(a + 1)), the factor in front of the series of P (and,
// times a, of the fraction of Q). For small df directly, the terms being
// at most of the size of the result or of ln Gamma; for large df in
// Stirling's form a (log1p(mu) - mu) - ln(2 pi a)/2 - series, mu = (y - a)/a,
// where the large terms a ln y, y and ln Gamma(a + 1) cancel in the formula
// rather than in the arithmetic.
Bounded Log_Prefix(Extended a, Extended y, std::int32_t df)
{
    if (df < 32) {
        const Bounded g = Log_Gamma_Small(df);
        const Extended ay = a * std::log(y);
        const Extended v = ay - y - g.value;
        return {v, g.error + 4 * U * (std::fabs(ay) + y + std::fabs(g.value) + std::fabs(v) + 1)};
    }
    const Bounded s = Bounded_Stirling_Series(a);
    const Extended half_log = 0.5L * std::log(Two_Pi * a);
    const Extended mu = (y - a) / a;
    Extended main, main_error;
    if (mu > -0.5L) {
        // Log1p_Minus has a relative error below 20 U (at worst the
        // cancellation of log1p(mu) - mu, a factor below 10 for |mu| >=
        // 1/4; its series below that); mu itself is rounded twice, which
        // moves a (log1p(mu) - mu) by at most a mu^2 / (1 + mu) 2U.
        const Extended L = Log1p_Minus(mu);
        main = a * L;
        main_error = U * a * (24 * std::fabs(L) + 4 * mu * mu / (1 + mu)) + U * std::fabs(main);
    } else {
        // Far below the mode: no cancellation between the two terms.
        // ln y - ln a rather than ln(y/a): y/a may fall below the range.
        const Extended l = a * (std::log(y) - std::log(a));
        const Extended d = y - a;
        main = l - d;
        main_error = 4 * U * (a * (std::fabs(std::log(y)) + std::log(a)) + a + std::fabs(d) + 1);
    }
    const Extended v = main - half_log - s.value;
    return {v, main_error + s.error + 4 * U * (std::fabs(v) + half_log + 1)};
}

// The power series P(a, y) = prefix sum_n y^n / ((a+1)...(a+n)), every term
// positive: a term after n steps carries at most 2n U, the sum n U more, and
// the loop stops once the rest, below term r / (1 - r) with r the next
// ratio, is below U of the sum. Relative error of the sum: (3n + 2) U.
Bounded Series_Sum(Extended a, Extended y)
{
    Extended term = 1, sum = 1;
    for (int n = 1; n < 20000; ++n) {
        term *= y / (a + n);
        sum += term;
        const Extended r = y / (a + n + 1);
        if (r < 1 && term * r <= U * sum * (1 - r))
            return {sum, (3 * n + 3) * U};
    }
    return {sum, Inf};
}

// Legendre's continued fraction Q(a, y) = prefix a h, h = 1/(y+1-a-
// 1(1-a)/(y+3-a- 2(2-a)/(y+5-a- ...))), by the modified Lentz method
// (Numerical Recipes, 3rd ed., 5.2 and 6.2), for y >= a, where every
// partial denominator is at least 1. Its error is not proved: each step
// rounds a few times and the convergents settle geometrically, so the bound
// is taken as (8n + 32) U after n steps, well above what the mpmath table
// shows (engine_tails.tsv).
Bounded Fraction_Value(Extended a, Extended y)
{
    constexpr Extended Tiny = std::numeric_limits<Extended>::min() / U;
    Extended b = y + 1 - a;
    Extended c = 1 / Tiny;
    Extended d = 1 / b;
    Extended h = d;
    for (int i = 1; i < 20000; ++i) {
        const Extended an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < Tiny)
            d = Tiny;
        c = b + an / c;
        if (std::fabs(c) < Tiny)
            c = Tiny;
        d = 1 / d;
        const Extended delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1) <= U)
            return {h, (8 * i + 32) * U};
    }
    return {h, Inf};
}

// e^(z^2) erfc(z) for z >= 0 with its relative error. Below 8 from the
// library's erfcl (a few units in its last place; 16 U allowed) times
// e^(z^2); there z^2 < 64 and the rounding of z moves erfc by at most 2 z^2 U
// relative, which the caller counts. From 8 on the asymptotic series
// 1/(z sqrt(pi)) sum (-1)^n (2n-1)!! / (2z^2)^n (A&S 7.1.23), alternating
// with falling terms, so the error is below the first term left out.
Bounded Erfcx(Extended z, Extended z2)
{
    if (z < 8) {
        const Extended v = std::exp(z2) * std::erfc(z);
        return {v, 20 * U};
    }
    const Extended w = 1 / (2 * z2);
    Extended term = 1, sum = 1;
    for (int n = 1; n < 60; ++n) {
        term *= -(2 * n - 1) * w;
        if (std::fabs(term) <= U * sum)
            return {sum / (z * Sqrt_Pi), (n + 6) * U};
        sum += term;
    }
    return {sum / (z * Sqrt_Pi), Inf};
}

struct Core {
    Extended log_value, error;  // of the tail computed
    bool upper;                 // which one that is
};

// Temme's uniform expansion for a >= 50 and a/2 <= y <= 2a:
//   Q = erfc(z)/2 + e^(-z^2) s / sqrt(2 pi a),  P = erfc(z)/2 - e^(-z^2) s / sqrt(2 pi a)
// (Q above the transition, eta > 0; P below it, with erfc(-eta sqrt(a/2))),
// z^2 = a eta^2/2 = -a (log1p(mu) - mu), s = sum_k C_k(eta) a^-k. C_k is
// its Taylor series in eta (radius 2 sqrt(pi), |eta| <= 0.8 here): the
// powers taken make the rest below 1e-22 of the sum. The expansion is cut
// where the next term falls below 1e-22 relative, or after its 12 terms
// (a^-11 |C_11| < 1e-21 for a >= 50); the last term taken bounds what is
// left. The tail is e^(-z^2) B, B = erfcx(z)/2 +- s/sqrt(2 pi a): for Q,
// s < 0, but |s/sqrt(2 pi a)| stays below a quarter of erfcx(z)/2 in this
// range, so B loses at most a factor 4/3 to cancellation. Errors: z^2 as
// for the prefix (32 U a eta^2/2 relative, mu being exact here: y - a by
// Sterbenz), erfcx (its own, plus 2 z^2 U below 8), and the sum (its
// Horner steps, 2J U of the sum of the absolute terms).
Core Uniform(Extended a, Extended y)
{
    const Extended mu = (y - a) / a;
    const Extended t = -Log1p_Minus(mu);  // eta^2 / 2
    const Extended z2 = a * t;
    const Extended z2_error = U * (32 * z2 + 4);
    const Extended eta = std::copysign(std::sqrt(2 * t), mu);
    const Extended z = std::sqrt(z2);
    const Bounded ex = Erfcx(z, z2);
    const Extended E = ex.value / 2;
    const Extended E_error = E * (ex.error + 2 * (z2_error + U) + (z < 8 ? 2 * z2 * U : 0));

    const Extended abs_eta = std::fabs(eta);
    int powers = Temme_Powers;
    if (abs_eta < 0.8L) {
        const Extended need = 51.0L / std::log(3.5449L / std::max(abs_eta, 1e-10L)) + 2;
        powers = std::min(Temme_Powers, static_cast<int>(need) + 1);
    }
    const Extended inv_a = 1 / a;
    Extended s = 0, s_abs = 0, scale = 1, last = 0;
    int k = 0;
    for (; k < Temme_Terms; ++k) {
        Extended c = 0, c_abs = 0;
        for (int j = powers - 1; j >= 0; --j) {
            c = c * eta + Temme_D[k][j];
            c_abs = c_abs * abs_eta + std::fabs(Temme_D[k][j]);
        }
        last = c * scale;
        s += last;
        s_abs += c_abs * scale;
        if (std::fabs(last) <= 1e-22L * std::fabs(s) && k >= 1)
            break;
        scale *= inv_a;
    }
    const Extended root = std::sqrt(Two_Pi * a);
    const Extended R = s / root;
    const Extended R_error = (2 * powers * U * s_abs + 2 * Temme_Terms * U * s_abs +
                              std::fabs(last) + 2 * U * std::fabs(s)) /
                             root;
    const bool upper = mu >= 0;
    const Extended B = upper ? E + R : E - R;
    if (!(B > 0))
        return {0, Inf, upper};
    const Extended B_rel = (E_error + R_error) / B + 2 * U;
    const Extended log_B = std::log(B);
    const Extended v = log_B - z2;
    return {v, z2_error + B_rel + U * (std::fabs(log_B) + std::fabs(v) + 1), upper};
}

// Q by finite sums for df <= 40 and a <= y <= 1000: for whole a = n,
// Q = e^-y sum_{k<n} y^k / k!; for a = n + 1/2, Q = erfc(sqrt y) +
// e^-y sum_{k<n} y^(k+1/2) / Gamma(k + 3/2) (A&S 6.5.13, 26.4.4). Both as
// e^-y B with B a sum of positive terms by Horner's rule (3n U), erfcx
// (20 U and 2y U from the rounding of sqrt y).
Core Finite_Sum(std::int32_t df, Extended y)
{
    const int n = df / 2;
    Extended s = 1;
    if (df % 2 == 0) {
        for (int k = n - 1; k >= 1; --k)
            s = 1 + s * y / k;
        const Extended log_s = std::log(s);
        const Extended v = log_s - y;
        return {v, (3 * n + 4) * U + U * (y + std::fabs(log_s) + std::fabs(v)), true};
    }
    for (int j = n - 1; j >= 1; --j)
        s = 1 + s * y / (j + 0.5L);
    const Extended r = std::sqrt(y);
    const Bounded ex = Erfcx(r, y);
    const Extended B = ex.value + (n > 0 ? 2 * r / Sqrt_Pi * s : 0);
    const Extended log_B = std::log(B);
    const Extended v = log_B - y;
    const Extended rel = ex.error + (2 * y + 3 * n + 12) * U;
    return {v, rel + U * (y + std::fabs(log_B) + std::fabs(v)), true};
}

}  // namespace

Fast_Tail Fast_Log_Tail(Extended x, std::int32_t df, bool upper)
{
    if (!(x > 0))
        return {upper ? 0.0L : -Inf, 0, Inf, Tail_Method::Zero};
    const Extended a = static_cast<Extended>(df) / 2;
    const Extended y = x / 2;
    const Bounded prefix = Log_Prefix(a, y, df);
    const Extended log_density = prefix.value + std::log(a) - std::log(y) - Ln_2;

    Core core;
    Tail_Method method;
    if (df >= 100 && y >= a / 2 && y <= 2 * a) {
        method = Tail_Method::Uniform;
        core = Uniform(a, y);
    } else if (y < a) {
        method = Tail_Method::Series;
        const Bounded s = Series_Sum(a, y);
        const Extended log_s = std::log(s.value);
        const Extended v = prefix.value + log_s;
        core = {v, prefix.error + s.error + U * (std::fabs(log_s) + std::fabs(v) + 1), false};
    } else if (df <= 40 && y <= 1000) {
        method = Tail_Method::Finite_Sum;
        core = Finite_Sum(df, y);
    } else {
        method = Tail_Method::Fraction;
        const Bounded h = Fraction_Value(a, y);
        const Extended log_h = std::log(a * h.value);
        const Extended v = prefix.value + log_h;
        core = {v, prefix.error + h.error + U * (std::fabs(log_h) + std::fabs(v) + 2), true};
    }
    if (core.upper == upper)
        return {core.log_value, core.error, log_density, method};
    // The other tail, 1 - T, where T is at most about 0.6: its logarithm
    // moves by T/(1 - T) times the relative error of T.
    const Extended T = std::exp(core.log_value);
    const Extended v = std::log1p(-T);
    const Extended e = (core.error + 2 * U) * T / (1 - T) + U * (std::fabs(v) + 1);
    return {v, e, log_density, method};
}
