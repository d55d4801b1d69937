#include "log_gamma.h"

#include <cmath>

#include "elementary.h"
#include "log_gamma_coefficients.h"

namespace special {

// Log (elementary.h) is within Log_Error of ln, below the Lib_Error counted
// for it here.
//
// Error counting: a sum or product of rounded quantities is bounded to
// first order (products of two U's are below 2^-128 and are covered by
// rounding each stated bound up a little, as in 3.03 U for 3 U).

Bounded Log1p_Minus(Extended r)
{
    if (std::fabs(r) >= 0.25L) {
        // The library's log1p (Lib_Error of it) and one rounding of the
        // difference; r itself is taken as exact.
        const Extended l = std::log1p(r);
        const Extended v = l - r;
        return {v, Lib_Error * std::fabs(l) + U * std::fabs(v)};
    }
    // log1p(r) = 2 atanh(u) with u = r / (2 + r), and r - 2u = r u: so
    // log1p(r) - r = -r u + 2 (u^3/3 + u^5/5 + ...), |u| < 1/7. u carries
    // two roundings (2 + r and the quotient), r u three; the k-th power of
    // the series, u^3 (u^2)^(k-1), at most 6k + 1, its quotient by 2k + 1
    // one more, and the running sum of K terms K more on each term; the
    // terms fall by u^2 < 0.0205 each, so what the loop leaves after its
    // last term t is below t u^2 / (1 - u^2) < 0.021 t.
    const Extended u = r / (2.0L + r);
    const Extended u2 = u * u;
    const Extended ru = r * u;
    Extended term = u * u2;
    Extended sum = 0.0L;
    Extended sum_error = 0.0L;
    int k = 1;
    Extended add = 0.0L;
    for (; k < 40; ++k) {
        add = term / (2 * k + 1);
        sum += add;
        sum_error += (6 * k + 2) * U * std::fabs(add);
        if (std::fabs(add) <= std::fabs(sum) * 1e-22L)
            break;
        term *= u2;
    }
    sum_error += k * U * std::fabs(sum) + 0.021L * std::fabs(add);
    const Extended v = -ru + 2.0L * sum;
    return {v, 1.01L * (3 * U * std::fabs(ru) + 2 * sum_error + U * std::fabs(v))};
}

Bounded Stirling_Correction(Extended a)
{
    // sigma(a) = sum_{k=1}^{8} B_2k / (2k (2k - 1) a^(2k-1)) + R with
    // |R| below the first term left out, |B_18| / (18 17 a^17) =
    // 0.17965 / a^17 (6.1e-22 at a = 16), for every real a > 0 (Whittaker
    // and Watson 12.33; DLMF 5.11.ii: the remainder has the sign of, and is
    // smaller than, the first neglected term). The terms alternate and fall
    // by more than a factor 50 each for a >= 16 (w = 1/a^2 <= 1/256), so
    // Horner's rule in w gives the sum to within a rounding of each
    // coefficient (constant quotients, one rounding each), of each step and
    // of w (two) of the leading term, 1/(12 a): 6 U relative in all, with
    // the quotient by a.
    const Extended w = 1.0L / (a * a);
    const Extended p = Stirling_Sum(w, 8);
    const Extended v = p / a;
    const Extended w4 = (w * w) * (w * w);
    const Extended truncation = 0.1797L * (w4 * w4) / a;
    return {v, 6 * U * v + 1.01L * truncation};
}

namespace {

// ln Gamma(1 + b) for b >= 16 by Stirling's formula, with ln b.
struct Stirling_Value {
    Bounded value;
    Extended log_b;
};

Stirling_Value Stirling_Log_Gamma_Plus_One(Extended b)
{
    // (b + 1/2) ln b - b + ln(2 pi)/2 + sigma(b): ln b within Lib_Error
    // relative, b + 1/2 one rounding, the product one, each of the three
    // additions one of its result; the constant one of its own.
    const Bounded s = Stirling_Correction(b);
    const Extended l = Log(b);
    const Extended t = (b + 0.5L) * l;
    const Extended v = ((t - b) + Half_Ln_Two_Pi) + s.value;
    const Extended e = (Lib_Error + 2 * U) * t + 3 * U * (std::fabs(t - b) + std::fabs(v) + 1) +
                       s.error;
    return {{v, 1.01L * e}, l};
}

}  // namespace

Bounded Log_Gamma_Plus_One(Extended a)
{
    if (a == 0)
        return {0, 0};
    if (a <= 0.5L) {
        // ln Gamma(1 + a) = -ln(1 + a) + a (1 - gamma) + sum_{k>=2} (-1)^k
        // (zeta(k) - 1) a^k / k (Abramowitz and Stegun 6.1.33, |a| < 2).
        // The terms alternate and fall (both zeta(k) - 1 and a^k / k fall
        // with k), so the rest after any term is below the next term's
        // size. The loop ends when a term is below 2^-68 a, while the sum
        // is at least 0.24 a in size (|ln Gamma(1 + a)| / a falls from
        // gamma at 0 to 0.2416 at 1/2). Each term: a^k by k - 1
        // multiplications, zeta(k) - 1 within one rounding of its value,
        // one product and one quotient: (k + 2) U; the sum adds K U of each
        // term's size; the two leading terms: log1p (Lib_Error), a (1 -
        // gamma) three roundings (the constant, its difference, the
        // product).
        const Extended l1 = std::log1p(a);
        const Extended lin = a * (1.0L - Euler_Gamma);
        Extended power = a;
        Extended sum = 0, sum_abs = 0, term_error = 0;
        Extended next = -1;
        int k = 2;
        for (; k < Zeta_Minus_One_Count + 2; ++k) {
            power *= a;
            const Extended t = Zeta_Minus_One[k - 2] * power / k;
            if (t < 0x1p-68L * a) {
                next = t;
                break;
            }
            sum += (k % 2 == 0) ? t : -t;
            sum_abs += t;
            term_error += (k + 2) * U * t;
        }
        if (next < 0)  // the table ran out: bound the rest by 2^-k a^k
            next = std::pow(a / 2, static_cast<Extended>(k));
        const Extended v = (lin - l1) + sum;
        const Extended e = Lib_Error * l1 + 3 * U * lin + term_error + k * U * sum_abs + next +
                           2 * U * (std::fabs(lin - l1) + std::fabs(v));
        return {v, 1.01L * e};
    }
    if (a >= 16)
        return Stirling_Log_Gamma_Plus_One(a).value;
    // ln Gamma(1 + a) = ln Gamma(1 + a + n) - ln((a + 1)(a + 2)...(a + n))
    // with n = ceil(16 - a), so that a + n is in [16, 17). The sum a + n
    // rounds to b; its error d = (a + n) - b is exact (Fast2Sum, n >= a),
    // and ln Gamma(1 + a + n) = ln Gamma(1 + b) + psi(1 + b) d, where
    // psi(1 + b) = ln b + 1/(2b) - 1/(12 b^2) to within 1/(120 b^4) < 1e-6
    // and d <= 2^-60: that leaves below 1e-24. Each factor a + j rounds
    // once and each product once: 2n U relative for the product (below
    // 2^81, no overflow), then the logarithm's Lib_Error.
    const int n = static_cast<int>(std::ceil(16.0L - a));
    const Extended b = a + n;
    const Extended d = a - (b - n);
    const Stirling_Value g = Stirling_Log_Gamma_Plus_One(b);
    const Extended psi = g.log_b + 0.5L / b - 1.0L / (12 * b * b);
    Extended prod = 1;
    for (int j = 1; j <= n; ++j)
        prod *= a + j;
    const Extended lp = Log(prod);
    const Extended v = (g.value.value + psi * d) - lp;
    const Extended e = g.value.error + 1e-24L + 2 * n * U + Lib_Error * lp +
                       2 * U * (g.value.value + std::fabs(v));
    return {v, 1.01L * e};
}

Bounded Log_Gamma(Extended a)
{
    const Bounded g = Log_Gamma_Plus_One(a);
    const Extended l = Log(a);
    const Extended v = g.value - l;
    return {v, g.error + Lib_Error * std::fabs(l) + U * std::fabs(v)};
}

}  // namespace special
