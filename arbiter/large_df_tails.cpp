// The tails at large a without cancellation (large_df_tails.h).
//
// Why a >= 2^20. Below it the arbiter's other methods (arb_tails.cpp) are
// the ones verified against the tables and cost little; from there on near
// the mode the series of P needs some sqrt(2 a prec ln 2) terms (14000 at
// a = 2^20 and 128 bits, growing without end), Arb's Q and the series'
// prefix a ln y - y - ln Gamma(a + 1) cancel some 2 log2 a bits (the inputs
// rounded to a's size besides), and at df 1e100 and beyond they no longer
// decide at all. The expansion below gains about log2 a - 3 bits a term
// there (its terms a^-k g_k(0) grow like k! (0.16 / a)^k: below 2^-4000
// before they turn at a = 2^20), so a few terms do what the series does
// in thousands; its other costs (the f_n, the bounds) do not grow with a.
//
// Notation: a = df / 2, y = x / 2 = a lambda, mu = lambda - 1,
// phi = mu - ln(1 + mu) >= 0, eta = sign(mu) sqrt(2 phi), z^2 = a phi,
// Gamma*(a) = Gamma(a) / (sqrt(2 pi / a) (a / e)^a). Then
//   y^a e^-y / Gamma(a + 1) = e^(-z^2) / (sqrt(2 pi a) Gamma*(a))  exactly,
// since (y / a)^a e^(a - y) = e^(a ln(1 + mu) - a mu).
#include "large_df_tails.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "arb_tails.h"

namespace {

constexpr slong Bound_Prec = 64;  // the precision of bounds (they only need to be upper ones)

// The Cauchy bound |f_n| <= M R^-n, M = 33/7, R = 3.3, for every n: f is
// analytic in |zeta| < 2 sqrt(pi) (nu(zeta) fails to continue only where
// nu = 1 on a sheet log nu = 2 pi i k, k != 0, i.e. |zeta|^2 = 4 pi |k|),
// and on |zeta| = 3.3, |nu - 1| < 0.7 would give
// |zeta^2/2 + 2 pi i k| = |w - Log(1 + w)| <= 0.7^2 / (2 * 0.3) = 0.8167
// (w = nu - 1), impossible both for k = 0 (|zeta|^2 / 2 = 5.445) and for
// k != 0 (>= 2 pi - 0.8167); so |f| = |zeta| / |nu - 1| <= 3.3 / 0.7 there
// and, by the maximum principle, inside. Checked on the computed f_n in the
// tests.
void Cauchy_M(arb_t m, slong prec)
{
    arb_set_ui(m, 33);
    arb_div_ui(m, m, 7, prec);
}

void Cauchy_R(arb_t r, slong prec)
{
    arb_set_ui(r, 33);
    arb_div_ui(r, r, 10, prec);
}

// An exact ball at an upper bound of |v|.
void Upper(arb_t out, const arb_t v)
{
    arf_t u;
    arf_init(u);
    arb_get_abs_ubound_arf(u, v, Bound_Prec);
    arb_set_arf(out, u);
    arf_clear(u);
}

// The f_n of each thread, at the highest precision and count asked so far.
// Built by the recurrences of w = nu - 1 = sum_{m>=1} a_m zeta^m, a_1 = 1,
// from w w' = zeta (1 + w) (zeta dzeta = (1 - 1/nu) dnu):
//   a_m = a_(m-1) / (m + 1) - (1/2) sum_{i=2}^{m-1} a_i a_(m+1-i)
// (the weights m + 1 - i and i of the pair i, m + 1 - i sum to m + 1), and
// f = zeta / w, the reciprocal of the series sum a_(j+1) zeta^j:
//   f_0 = 1, f_n = -sum_{j=1}^{n} a_(j+1) f_(n-j).
// The balls carry their rounding; their absolute radii stay near 2^-prec
// (the relative ones grow with n, but every use multiplies f_n by
// |eta|^n, |eta| <= 1 << 3.5).
class F_Table {
public:
    F_Table() { Note_Flint_Thread(); }
    ~F_Table()
    {
        if (f_)
            _arb_vec_clear(f_, count_);
    }
    F_Table(const F_Table&) = delete;
    F_Table& operator=(const F_Table&) = delete;

    arb_srcptr Get(slong count, slong prec)
    {
        // Kept while it holds enough and not far more: balls of far more
        // bits, or far more of them, than a question asks would make every
        // later one pay for the largest so far (a 100-digit quantile after
        // a far tail at 13000 bits took seconds instead of milliseconds).
        const bool fits = count <= count_ && prec <= prec_;
        const bool lean = prec_ <= 2 * prec + 64 && count_ <= 4 * count + 64;
        if (fits && lean)
            return f_;
        // Growing, twice what was there at least, so that a question's
        // growing needs rebuild it a few times only.
        count = count > count_ ? std::max<slong>({count, 2 * count_, 32})
                               : (count_ <= 4 * count + 64 ? count_ : std::max<slong>(count, 32));
        prec = prec > prec_ ? prec : (prec_ <= 2 * prec + 64 ? prec_ : prec);
        const slong p = prec + 2 * static_cast<slong>(std::log2(static_cast<double>(count))) + 16;
        arb_ptr w = _arb_vec_init(count + 2);
        arb_ptr f = _arb_vec_init(count);
        Arb s, t;
        arb_one(w + 1);
        for (slong m = 2; m <= count; ++m) {
            arb_dot(t, nullptr, 0, w + 2, 1, w + (m - 1), -1, m - 2, p);
            arb_mul_2exp_si(t, t, -1);
            arb_div_ui(s, w + (m - 1), static_cast<ulong>(m + 1), p);
            arb_sub(w + m, s, t, p);
        }
        arb_one(f);
        for (slong n = 1; n < count; ++n)
            arb_dot(f + n, nullptr, 1, w + 2, 1, f + (n - 1), -1, n, p);
        _arb_vec_clear(w, count + 2);
        if (f_)
            _arb_vec_clear(f_, count_);
        f_ = f;
        count_ = count;
        prec_ = prec;
        return f_;
    }

private:
    arb_ptr f_ = nullptr;
    slong count_ = 0;
    slong prec_ = 0;
};

// P_k(n) = prod_{i=1}^{k} (n - 2i + 1), exactly.
void P_K(fmpz_t out, slong k, slong n)
{
    fmpz_one(out);
    for (slong i = 1; i <= k; ++i)
        fmpz_mul_si(out, out, n - 2 * i + 1);
}

// An upper bound of sum_{n >= n0} |f_n| P_k(n) r^(n - n0) (n0 >= 2k, r >= 0 a
// ball): the f_n computed for n0 <= n < m, and beyond them the Cauchy bound
// M R^-n. For n >= m >= 2k the ratio of consecutive Cauchy terms is
// (r / R) prod_i (n + 2 - 2i) / (n + 1 - 2i) <= q = (r / R) (1 + 1/(m + 1 - 2k))^k,
// so the terms from m on add at most the m-th / (1 - q) when q < 1;
// infinite otherwise.
void Sum_Bound(mag_t out, arb_srcptr f, slong k, slong n0, const arb_t r_in, slong m)
{
    Arb r, sum, term, power, fa;
    Upper(r, r_in);
    // P_k(n + 2) = P_k(n) (n + 1) / (n + 1 - 2k): one sequence for each parity.
    Fmpz pe, po;
    P_K(pe, k, n0);
    P_K(po, k, n0 + 1);
    arb_one(power);
    for (slong n = n0; n < m; ++n) {
        fmpz* p = ((n - n0) % 2 == 0) ? static_cast<fmpz*>(pe) : static_cast<fmpz*>(po);
        Upper(fa, f + n);
        arb_mul_fmpz(term, fa, p, Bound_Prec);
        arb_mul(term, term, power, Bound_Prec);
        arb_add(sum, sum, term, Bound_Prec);
        arb_mul(power, power, r, Bound_Prec);
        fmpz_mul_ui(p, p, static_cast<ulong>(n + 1));
        fmpz_divexact_ui(p, p, static_cast<ulong>(n + 1 - 2 * k));
    }
    Arb mm, rr, q, t;
    Cauchy_M(mm, Bound_Prec);
    Cauchy_R(rr, Bound_Prec);
    arb_div(q, r, rr, Bound_Prec);
    arb_set_ui(t, 1);
    arb_div_ui(t, t, static_cast<ulong>(m + 1 - 2 * k), Bound_Prec);
    arb_add_ui(t, t, 1, Bound_Prec);
    arb_pow_ui(t, t, static_cast<ulong>(k), Bound_Prec);
    arb_mul(q, q, t, Bound_Prec);
    arb_sub_ui(q, q, 1, Bound_Prec);
    arb_neg(q, q);  // 1 - q
    if (!arb_is_positive(q)) {
        mag_inf(out);
        return;
    }
    Fmpz p;
    P_K(p, k, m);
    arb_pow_ui(term, rr, static_cast<ulong>(m), Bound_Prec);
    arb_div(term, mm, term, Bound_Prec);
    arb_mul_fmpz(term, term, p, Bound_Prec);
    arb_mul(term, term, power, Bound_Prec);
    arb_div(term, term, q, Bound_Prec);
    arb_add(sum, sum, term, Bound_Prec);
    arb_get_mag(out, sum);
}

// An indeterminate result: the whole real line.
void Indeterminate(arb_t res) { arb_indeterminate(res); }

// phi = mu - ln(1 + mu) >= 0. For |mu| < 1/4 by the series
// mu^2 sum_{k>=0} (-mu)^k / (k + 2), the terms after K of them at most
// |mu|^K / ((K + 2)(1 - |mu|)) (geometric), relative to the sum (>= 2/5)
// far less than 2^-prec; no cancellation. Elsewhere mu - ln lambda, which
// cancels at most 3.2 bits there (phi >= 0.026 against |mu| >= 1/4).
void Phi(arb_t phi, const arb_t lambda, const arb_t mu, slong prec)
{
    if (arb_is_zero(mu)) {
        arb_zero(phi);
        return;
    }
    Arb abs_mu;
    arb_abs(abs_mu, mu);
    Arb quarter;
    arb_set_d(quarter, 0.25);
    if (arb_lt(abs_mu, quarter)) {
        // Bits a term: -log2 |mu| >= 2.
        const slong e = -arf_abs_bound_lt_2exp_si(arb_midref(mu));  // |mu| < 2^-e
        const slong per = std::max<slong>(2, e);
        const slong terms = (prec + 8) / per + 2;
        Arb s, t;
        arb_one(s);
        arb_div_ui(s, s, static_cast<ulong>(terms + 1), prec);
        for (slong k = terms - 2; k >= 0; --k) {
            arb_mul(s, s, mu, prec);
            arb_one(t);
            arb_div_ui(t, t, static_cast<ulong>(k + 2), prec);
            arb_sub(s, t, s, prec);
        }
        // The rest: |mu|^terms / ((terms + 2)(1 - |mu|)) <= (4/3) |mu|^terms / (terms + 2).
        Arb rest;
        Upper(rest, mu);
        arb_pow_ui(rest, rest, static_cast<ulong>(terms), Bound_Prec);
        arb_mul_ui(rest, rest, 4, Bound_Prec);
        arb_div_ui(rest, rest, static_cast<ulong>(3 * (terms + 2)), Bound_Prec);
        mag_t m;
        mag_init(m);
        arb_get_mag(m, rest);
        arb_add_error_mag(s, m);
        mag_clear(m);
        arb_sqr(t, mu, prec);
        arb_mul(phi, s, t, prec);
        return;
    }
    Arb l;
    arb_log(l, lambda, prec + 8);
    arb_sub(phi, mu, l, prec);
}

// erfcx(z) = e^(z^2) erfc(z) for z > 0 (z^2 given beside z). Where
// z^2 >= prec (in nats) by the asymptotic series
// (1 / (z sqrt pi)) sum_k (-1)^k (1/2)_k z^(-2k), whose remainder for real
// z > 0 is at most the first term left out (DLMF 7.12.1 and 7.12(i));
// its least term, near k = z^2, is about sqrt 2 e^(-z^2), below 2^-(prec+8)
// for prec >= 20. Elsewhere erfc(z) e^(z^2) at a precision raised by
// log2 z^2 (the relative error of e^(z^2) is the absolute one of z^2).
void Erfcx(arb_t res, const arb_t z, const arb_t z2, slong prec)
{
    if (arf_cmp_si(arb_midref(z2), prec) > 0 && arb_is_positive(z)) {
        Arb inv, term, sum, t;
        arb_inv(inv, z2, prec + 8);
        arb_one(term);
        arb_one(sum);
        mag_t size, target;
        mag_init(size);
        mag_init(target);
        mag_one(target);
        mag_mul_2exp_si(target, target, -(prec + 8));
        bool done = false;
        for (slong k = 0; k < 4 * prec + 100; ++k) {
            // term_(k+1) = -term_k (k + 1/2) / z^2
            arb_set_ui(t, static_cast<ulong>(2 * k + 1));
            arb_mul_2exp_si(t, t, -1);
            arb_mul(term, term, t, prec + 8);
            arb_mul(term, term, inv, prec + 8);
            arb_neg(term, term);
            arb_get_mag(size, term);
            if (mag_cmp(size, target) <= 0) {
                arb_add_error_mag(sum, size);  // the first term left out
                done = true;
                break;
            }
            arb_add(sum, sum, term, prec + 8);
        }
        mag_clear(size);
        mag_clear(target);
        if (done) {
            arb_const_sqrt_pi(t, prec + 8);
            arb_mul(t, t, z, prec + 8);
            arb_div(res, sum, t, prec);
            return;
        }
    }
    const slong extra = 8 + std::max<slong>(0, arf_abs_bound_lt_2exp_si(arb_midref(z2)));
    Arb e;
    arb_hypgeom_erfc(res, z, prec + extra);
    arb_exp(e, z2, prec + extra);
    arb_mul(res, res, e, prec);
}

// log2 a rounded down (a >= 1), from its exponent.
slong Log2_Floor(const arb_t a) { return arf_abs_bound_lt_2exp_si(arb_midref(a)) - 1; }

// ln of the smaller tail near the mode by the uniform expansion: Q for
// eta >= 0, P for eta <= 0 (`q_tail`), in the form
//   T = e^(-z^2) B / Gamma*(a),
//   B = A erfcx(z)/2 +- H / sqrt(2 pi a) + eps,
//   A = sum_{k<N} g_k(0) a^-k,  g_k(0) = f_2k (2k - 1)!!,
//   H = sum_{k<N} a^-k h_k(eta), h_k(eta) = sum_{n>=2k+1} f_n P_k(n) eta^(n-2k-1),
// from N integrations by parts of
//   T = sqrt(a / 2 pi) / Gamma*(a) Int e^(-a zeta^2 / 2) f(zeta) dzeta
// over [eta, rho], rho = eta +- delta (g_0 = f, h_k = (g_k - g_k(0)) / zeta,
// g_(k+1) = h_k'), and with r = |eta| + delta < R (c = 1, c' = 0 for Q;
// c = sqrt 2, c' = 2 for P):
//   |eps| <= a^-N Bg_N(r) erfcx(z)/2
//            + e^-T [(c + sum |g_k(0)| a^-k) erfcx(z)/2
//                    + (c' + sum a^-k Bh_k(r)) / sqrt(2 pi a)],
// T = a |eta| delta + a delta^2 / 2 >= a delta^2 / 2, where
//   Bg_N(r) = sum_{n>=2N} |f_n| P_N(n) r^(n-2N) bounds |g_N| on |s| <= r,
//   Bh_k(r) = sum_{n>=2k+1} |f_n| P_k(n) r^(n-2k-1) bounds |h_k(rho)|,
// the ratio E(rho) / E(eta) of the normal integrals and e^(-a rho^2/2) /
// e^(-a eta^2/2) are at most e^-T (the normal hazard is at least its
// argument, so d/ds ln E(s) <= -a s), the integral of e f beyond rho is at
// most E(rho) for Q (0 < f <= 1 for zeta >= 0, since zeta <= w there) and
// sqrt 2 E(rho) + 2 e^(-a rho^2/2) / a for P (f <= sqrt 2 + 2|zeta| for
// zeta < 0), and the integral over [eta, rho] of e g_N is at most
// Bg_N(r) E(eta). Each h_k(eta) is its Taylor sum truncated, the rest bounded
// with the Cauchy bound. No term is large: erfcx(z)/2 >= 0.38 / sqrt a
// and |H| <= 0.34 + O(1/a) for |eta| <= 0.8, so B >= 3/4 erfcx(z)/2.
void Uniform_Log_Tail(arb_t res, const arb_t a, const arb_t phi, const arb_t z2, bool q_tail,
                      slong prec)
{
    const slong wp = prec + 8;
    Arb eta, abs_eta, z, u, t;
    arb_mul_2exp_si(abs_eta, phi, 1);
    arb_sqrt(abs_eta, abs_eta, wp);
    if (q_tail)
        arb_set(eta, abs_eta);
    else
        arb_neg(eta, abs_eta);
    arb_sqrt(z, z2, wp);
    Erfcx(u, z, z2, wp);
    arb_mul_2exp_si(u, u, -1);  // erfcx(z) / 2
    Arb sqrt_2pia;
    arb_const_pi(sqrt_2pia, wp);
    arb_mul(sqrt_2pia, sqrt_2pia, a, wp);
    arb_mul_2exp_si(sqrt_2pia, sqrt_2pia, 1);
    arb_sqrt(sqrt_2pia, sqrt_2pia, wp);

    // delta with a delta^2 / 2 = (wp + 12) ln 2: e^-T <= 2^-(wp+12).
    Arb delta, big_t, r, rr;
    arb_set_ui(big_t, static_cast<ulong>(wp + 12));
    arb_const_log2(t, Bound_Prec);
    arb_mul(big_t, big_t, t, Bound_Prec);
    arb_mul_2exp_si(delta, big_t, 1);
    arb_div(delta, delta, a, Bound_Prec);
    arb_sqrt(delta, delta, Bound_Prec);
    arb_get_mid_arb(delta, delta);  // any delta > 0 will do; T from it below
    arb_sqr(big_t, delta, Bound_Prec);
    arb_mul(big_t, big_t, a, Bound_Prec);
    arb_mul_2exp_si(big_t, big_t, -1);  // a delta^2 / 2 <= T
    arb_add(r, abs_eta, delta, Bound_Prec);
    Cauchy_R(rr, Bound_Prec);
    if (!arb_lt(r, rr)) {
        Indeterminate(res);
        return;
    }
    const slong log2a = std::max<slong>(0, Log2_Floor(a));

    // N: the first with a^-N Bg_N(r) <= 2^-(wp+4), the f_n known far enough
    // past 2N for the Cauchy tail to be small (40 of them: (r / R)^40 <=
    // 2^-50 beside the first term).
    constexpr slong Ahead = 40;
    slong n_terms = 0;
    mag_t trunc, b, target;
    mag_init(trunc);
    mag_init(b);
    mag_init(target);
    mag_one(target);
    mag_mul_2exp_si(target, target, -(wp + 4));
    mag_inf(trunc);
    const slong max_n = std::max<slong>(8, 3 * wp / std::max<slong>(1, log2a - 4) + 8);
    Arb a_pow;  // a^-N at bound precision
    arb_one(a_pow);
    Arb inv_a;
    arb_inv(inv_a, a, wp);
    for (slong n = 1; n <= max_n; ++n) {
        arb_mul(a_pow, a_pow, inv_a, Bound_Prec);
        arb_srcptr f = Temme_F_Coefficients(2 * n + Ahead + n + 2, wp);
        Sum_Bound(b, f, n, 2 * n, r, 2 * n + Ahead + n);
        mag_t ap;
        mag_init(ap);
        arb_get_mag(ap, a_pow);
        mag_mul(b, b, ap);
        mag_clear(ap);
        if (mag_cmp(b, trunc) < 0) {
            mag_set(trunc, b);
            n_terms = n;
        }
        if (mag_cmp(b, target) <= 0)
            break;
    }
    if (n_terms == 0) {
        mag_clear(trunc);
        mag_clear(b);
        mag_clear(target);
        Indeterminate(res);
        return;
    }
    const slong nn = n_terms;

    // The Taylor sums of h_k(eta), k < N: each to an absolute
    // 2^-(wp+6) a^k sqrt(2 pi a) erfcx(z)/2 (a^-k h_k then adds less than
    // 2^-(wp+6) of B), the count of terms from the Cauchy bound
    // M (|eta| / R)^J R^-(2k+1) P_k(n) (log2 estimates; the rest is bounded
    // exactly below).
    const double eta_d = std::max(1e-300, arf_get_d(arb_midref(abs_eta), ARF_RND_UP));
    const double per_term = std::max(1.0, std::log2(3.3 / std::min(eta_d, 3.0)));
    // log2 of sqrt(2 pi a) erfcx(z)/2, roughly
    const double log2_u = static_cast<double>(arf_abs_bound_lt_2exp_si(arb_midref(u))) - 1 +
                          0.5 * static_cast<double>(log2a) + 1.3;
    std::vector<slong> count(static_cast<std::size_t>(nn));
    slong most = 0;
    for (slong k = 0; k < nn; ++k) {
        const double want = static_cast<double>(wp + 8) + 2.3 -
                            static_cast<double>(k) * static_cast<double>(log2a) - log2_u;
        // log2 P_k(n) <= k log2 n; the count estimate does not affect rigour.
        double j = std::max(1.0, want / per_term);
        for (int it = 0; it < 3; ++it)
            j = std::max(1.0, (want + static_cast<double>(k) * std::log2(2.0 * k + 2 + j)) /
                                  per_term);
        count[static_cast<std::size_t>(k)] = static_cast<slong>(std::ceil(j)) + 2;
        most = std::max(most, 2 * k + 1 + count[static_cast<std::size_t>(k)] + k + 2);
    }
    arb_srcptr f = Temme_F_Coefficients(std::max(most, 2 * nn + Ahead + nn + 2), wp);

    // A, H and the sums in the e^-T part.
    Arb A, H, hk, c, g_abs_sum, bh_sum, ak, power;
    Fmpz p, dfact;
    arb_zero(A);
    arb_zero(H);
    arb_one(ak);  // a^-k
    fmpz_one(dfact);  // (2k - 1)!!
    Arb ak_bound;
    arb_one(ak_bound);
    mag_t m1, m2;
    mag_init(m1);
    mag_init(m2);
    arb_zero(g_abs_sum);
    arb_zero(bh_sum);
    // powers of eta
    const slong jmax = *std::max_element(count.begin(), count.end());
    arb_ptr pw = _arb_vec_init(jmax);
    arb_ptr coef = _arb_vec_init(jmax);
    _arb_vec_set_powers(pw, eta, jmax, wp);
    for (slong k = 0; k < nn; ++k) {
        if (k > 0) {
            Check_Deadline();
            arb_mul(ak, ak, inv_a, wp);
            arb_mul(ak_bound, ak_bound, inv_a, Bound_Prec);
            fmpz_mul_ui(dfact, dfact, static_cast<ulong>(2 * k - 1));
        }
        // g_k(0) a^-k
        arb_mul_fmpz(c, f + 2 * k, dfact, wp);
        arb_addmul(A, c, ak, wp);
        Arb ca;
        Upper(ca, c);
        arb_addmul(g_abs_sum, ca, ak_bound, Bound_Prec);
        // h_k(eta): coefficients f_n P_k(n), n = 2k + 1 + j
        const slong jk = count[static_cast<std::size_t>(k)];
        Fmpz pe, po;
        P_K(pe, k, 2 * k + 1);
        P_K(po, k, 2 * k + 2);
        for (slong j = 0; j < jk; ++j) {
            const slong n = 2 * k + 1 + j;
            fmpz* pn = (j % 2 == 0) ? static_cast<fmpz*>(pe) : static_cast<fmpz*>(po);
            arb_mul_fmpz(coef + j, f + n, pn, wp);
            // P_k(n + 2) = P_k(n) (n + 1) / (n + 1 - 2k)
            fmpz_mul_ui(pn, pn, static_cast<ulong>(n + 1));
            fmpz_divexact_ui(pn, pn, static_cast<ulong>(n + 1 - 2 * k));
        }
        arb_dot(hk, nullptr, 0, coef, 1, pw, 1, jk, wp);
        // The rest of the Taylor sum: sum_{n >= 2k+1+jk} |f_n| P_k(n) |eta|^(n-2k-1)
        // = |eta|^jk sum_{n >= n1} |f_n| P_k(n) |eta|^(n - n1).
        Sum_Bound(m1, f, k, 2 * k + 1 + jk, abs_eta, 2 * k + 1 + jk + k + 2);
        Arb e;
        Upper(e, abs_eta);
        arb_pow_ui(e, e, static_cast<ulong>(jk), Bound_Prec);
        arb_get_mag(m2, e);
        mag_mul(m1, m1, m2);
        arb_add_error_mag(hk, m1);
        arb_addmul(H, hk, ak, wp);
        // Bh_k(r) a^-k for the e^-T part
        Sum_Bound(m1, f, k, 2 * k + 1, r, 2 * k + 1 + Ahead + k);
        Arb bh;
        arb_zero(bh);
        arb_add_error_mag(bh, m1);
        Upper(bh, bh);
        arb_addmul(bh_sum, bh, ak_bound, Bound_Prec);
    }
    _arb_vec_clear(pw, jmax);
    _arb_vec_clear(coef, jmax);

    // B
    Arb B, hpart;
    arb_mul(B, A, u, wp);
    arb_div(hpart, H, sqrt_2pia, wp);
    if (q_tail)
        arb_add(B, B, hpart, wp);
    else
        arb_sub(B, B, hpart, wp);
    // eps
    Arb eps, uu, bracket, tmp;
    Upper(uu, u);
    arf_t bnd;
    arf_init(bnd);
    arf_set_mag(bnd, trunc);
    arb_set_arf(eps, bnd);
    arf_clear(bnd);
    arb_mul(eps, eps, uu, Bound_Prec);
    // e^-T [(c + sum |g|) U + (c' + sum Bh) / sqrt(2 pi a)]
    if (q_tail) {
        arb_add_ui(bracket, g_abs_sum, 1, Bound_Prec);
    } else {
        arb_sqrt_ui(tmp, 2, Bound_Prec);
        arb_add(bracket, g_abs_sum, tmp, Bound_Prec);
    }
    arb_mul(bracket, bracket, uu, Bound_Prec);
    arb_add_ui(tmp, bh_sum, q_tail ? 0 : 2, Bound_Prec);
    arb_div(tmp, tmp, sqrt_2pia, Bound_Prec);
    arb_add(bracket, bracket, tmp, Bound_Prec);
    arb_neg(tmp, big_t);
    arb_exp(tmp, tmp, Bound_Prec);
    arb_mul(bracket, bracket, tmp, Bound_Prec);
    arb_add(eps, eps, bracket, Bound_Prec);
    arb_get_mag(m1, eps);
    arb_add_error_mag(B, m1);
    mag_clear(m1);
    mag_clear(m2);
    mag_clear(trunc);
    mag_clear(b);
    mag_clear(target);
    if (!arb_is_positive(B)) {
        Indeterminate(res);
        return;
    }
    // ln T = ln B - z^2 - ln Gamma*(a)
    Arb lgs;
    Log_Gamma_Star(lgs, a, wp);
    arb_log(res, B, wp);
    arb_sub(res, res, z2, wp);
    arb_sub(res, res, lgs, prec);
}

// -z^2 - ln sqrt(2 pi a) - ln Gamma*(a): the logarithm of the prefix
// y^a e^-y / Gamma(a + 1).
void Log_Prefix(arb_t res, const arb_t a, const arb_t z2, slong prec)
{
    Arb t, lgs;
    arb_const_pi(t, prec);
    arb_mul(t, t, a, prec);
    arb_mul_2exp_si(t, t, 1);
    arb_log(t, t, prec);
    arb_mul_2exp_si(t, t, -1);
    Log_Gamma_Star(lgs, a, prec);
    arb_add(t, t, lgs, prec);
    arb_add(t, t, z2, prec);
    arb_neg(res, t);
}

// ln P below the mode's region (mu < -1/2): the prefix times
// S = sum_k y^k / ((a + 1) ... (a + k)), positive terms; after t_n the rest
// is at most t_n r / (1 - r), r = y / (a + n + 1) < 1/2.
void Series_Log_Lower(arb_t res, const arb_t a, const arb_t lambda, const arb_t z2, slong prec)
{
    Arb y, s;
    arb_mul(y, a, lambda, prec);
    if (!Lower_Series_Sum(s, a, y, prec, 8 * prec + 64)) {
        Indeterminate(res);
        return;
    }
    Log_Prefix(res, a, z2, prec);
    arb_log(s, s, prec);
    arb_add(res, res, s, prec);
}

// ln Q above the mode's region (mu > 1): Gamma(a, y) = y^(a-1) e^-y
// [sum_{k<n} c_k + R_n], c_k = (a - 1) ... (a - k) y^-k, by n integrations
// by parts, R_n = c_n y^(n+1-a) e^y Gamma(a - n, y) / y, and
// Gamma(s, y) <= y^(s-1) e^-y / (1 - (s - 1)/y) for s >= 1, y > s - 1
// ((y + u)^(s-1) <= y^(s-1) e^((s-1) u / y)), so 0 <= R_n <= c_n / (1 - (a - n - 1)/y)
// while n <= a - 1; the ratio of the terms is below 1/2. Then
// Q = (a / y) e^(-z^2) / (sqrt(2 pi a) Gamma*(a)) (sum + R_n).
void Series_Log_Upper(arb_t res, const arb_t a, const arb_t lambda, const arb_t z2, slong prec)
{
    Arb y, c, s, t, bound;
    arb_mul(y, a, lambda, prec);
    arb_one(c);
    arb_one(s);
    mag_t tail, lower;
    mag_init(tail);
    mag_init(lower);
    bool done = false;
    for (slong n = 1; n <= 8 * prec + 64; ++n) {
        // c_n
        arb_sub_ui(t, a, static_cast<ulong>(n), prec);
        arb_mul(c, c, t, prec);
        arb_div(c, c, y, prec);
        // R_n needs a - n - 1 >= 0 and y > a - n - 1.
        arb_sub_ui(t, a, static_cast<ulong>(n + 1), prec);
        if (!arb_is_nonnegative(t))
            break;
        arb_div(t, t, y, prec);
        arb_sub_ui(t, t, 1, prec);
        arb_neg(t, t);
        if (arb_is_positive(t) && arb_is_nonnegative(c)) {
            arb_div(bound, c, t, prec);
            arb_get_mag(tail, bound);
            arb_get_mag_lower(lower, s);
            mag_mul_2exp_si(lower, lower, -(prec + 4));
            if (mag_cmp(tail, lower) <= 0) {
                // sum + R_n in [sum, sum + bound]
                mag_mul_2exp_si(tail, tail, -1);
                arb_add_error_mag(s, tail);
                arf_t half;
                arf_init(half);
                arf_set_mag(half, tail);
                arf_add(arb_midref(s), arb_midref(s), half, ARF_PREC_EXACT, ARF_RND_DOWN);
                arf_clear(half);
                done = true;
                break;
            }
        }
        arb_add(s, s, c, prec);
    }
    mag_clear(tail);
    mag_clear(lower);
    if (!done) {
        Indeterminate(res);
        return;
    }
    Log_Prefix(res, a, z2, prec);
    arb_log(s, s, prec);
    arb_add(res, res, s, prec);
    arb_log(t, lambda, prec);
    arb_sub(res, res, t, prec);
}

// z^2 = a phi, and the working precision: prec plus the bits of |ln T|
// (up to 16) that a label of T itself needs.
slong Z2(arb_t z2, arb_t phi, const arb_t a, const arb_t lambda, const arb_t mu, slong prec)
{
    Phi(phi, lambda, mu, prec + 16);
    arb_mul(z2, a, phi, prec + 16);
    const slong size = arf_is_zero(arb_midref(z2)) ? 0 : arf_abs_bound_lt_2exp_si(arb_midref(z2));
    const slong extra = std::clamp<slong>(size, 0, 16);
    if (extra > 0) {
        Phi(phi, lambda, mu, prec + 16 + extra);
        arb_mul(z2, a, phi, prec + 16 + extra);
    }
    return prec + 16 + extra;
}

}  // namespace

bool Is_Large_Df(const fmpq_t df) { return fmpq_cmp_ui(df, 1UL << 21) >= 0; }

arb_srcptr Temme_F_Coefficients(slong count, slong prec)
{
    thread_local F_Table table;
    return table.Get(count, prec);
}

void Log_Gamma_Star(arb_t res, const arb_t a, slong prec)
{
    // sum_{n>=1} B_2n / (2n (2n - 1) a^(2n-1)): for real a > 0 the rest after
    // any number of terms has the sign of the first left out and is smaller
    // (Whittaker and Watson 12.33; DLMF 5.11.ii).
    Arb inv2, pw, b, term;
    arb_inv(pw, a, prec + 8);
    arb_sqr(inv2, pw, prec + 8);
    arb_zero(res);
    mag_t size, target;
    mag_init(size);
    mag_init(target);
    mag_one(target);
    mag_mul_2exp_si(target, target, -(prec + 8));
    bool done = false;
    for (ulong n = 1; n <= 4000; ++n) {
        arb_bernoulli_ui(b, 2 * n, prec + 8);
        arb_mul(term, b, pw, prec + 8);
        arb_div_ui(term, term, 2 * n * (2 * n - 1), prec + 8);
        arb_get_mag(size, term);
        if (mag_cmp(size, target) <= 0) {
            arb_add_error_mag(res, size);
            done = true;
            break;
        }
        arb_add(res, res, term, prec + 8);
        arb_mul(pw, pw, inv2, prec + 8);
    }
    mag_clear(size);
    mag_clear(target);
    if (!done)
        arb_indeterminate(res);
}

void Large_Log_Tail(arb_t res, const arb_t a, const arb_t lambda, const arb_t mu, bool upper,
                    slong prec)
{
    Arb phi, z2, small;
    const slong wp = Z2(z2, phi, a, lambda, mu, prec);
    bool small_is_upper;
    if (arf_cmp_2exp_si(arb_midref(mu), 0) > 0) {
        Series_Log_Upper(small, a, lambda, z2, wp);
        small_is_upper = true;
    } else if (arf_cmp_si(arb_midref(mu), 0) < 0 && arf_cmpabs_2exp_si(arb_midref(mu), -1) > 0) {
        Series_Log_Lower(small, a, lambda, z2, wp);
        small_is_upper = false;
    } else if (arb_is_nonnegative(mu)) {
        Uniform_Log_Tail(small, a, phi, z2, true, wp);
        small_is_upper = true;
    } else if (arb_is_negative(mu)) {
        Uniform_Log_Tail(small, a, phi, z2, false, wp);
        small_is_upper = false;
    } else {
        Indeterminate(res);
        return;
    }
    if (small_is_upper == upper) {
        arb_set_round(res, small, prec);
        return;
    }
    // The other tail, 1 - T >= about 1/2: ln(1 - T) without cancellation.
    arb_exp(small, small, wp);
    arb_neg(small, small);
    arb_log1p(res, small, prec);
}

void Large_Log_Density(arb_t res, const arb_t a, const arb_t lambda, const arb_t mu, slong prec)
{
    Arb phi, z2, t;
    const slong wp = Z2(z2, phi, a, lambda, mu, prec);
    Log_Prefix(res, a, z2, wp);  // ln(y^a e^-y / Gamma(a + 1))
    // f(x) = y^(a-1) e^-y / (2 Gamma(a)) = (a / y) (prefix) / 2
    arb_log(t, lambda, wp);
    arb_sub(res, res, t, wp);
    arb_const_log2(t, wp);
    arb_sub(res, res, t, prec);
}

void Large_Log_Slope_Numerator(arb_t res, const arb_t a, const arb_t mu, const arb_t lambda,
                               slong prec)
{
    Arb phi, z2, t;
    const slong wp = Z2(z2, phi, a, lambda, mu, prec);
    Log_Prefix(res, a, z2, wp);  // ln(y^a e^-y / Gamma(a + 1))
    arb_log(t, a, wp);
    arb_add(res, res, t, prec);  // times a
}
