#include "arb_tails.h"

#include <algorithm>
#include <cmath>

#include "calc_error.h"

namespace {

thread_local const std::chrono::steady_clock::time_point* Current_Deadline = nullptr;

}  // namespace

Deadline_Scope::Deadline_Scope(std::chrono::steady_clock::time_point deadline)
    : previous_(Current_Deadline), deadline_(deadline)
{
    Current_Deadline = &deadline_;
}

Deadline_Scope::~Deadline_Scope() { Current_Deadline = previous_; }

void Check_Deadline()
{
    if (Current_Deadline && std::chrono::steady_clock::now() > *Current_Deadline)
        throw Calc_Error(Fault::Undecided);
}

namespace {

// A rough double of a ball's midpoint logarithm (for choosing a method
// only, never for a result).
double Log_Estimate(const arb_t v)
{
    Arb t;
    arb_get_mid_arb(t, v);
    arb_log(t, t, 64);
    return arf_get_d(arb_midref(t), ARF_RND_NEAR);
}

// Q(a, y) by Arb's regularized upper incomplete gamma function, accurate
// (in our checks) for every a and y; its lower one is not for large a
// (1F1 with alternating terms: at a = 10^6 every digit cancels).
void Upper_Arb(arb_t res, const arb_t a, const arb_t y, slong prec)
{
    arb_hypgeom_gamma_upper(res, a, y, 1, prec);
}

// The terms the series needs for y < a: t_k ~ r^k exp(-k^2 / (2 (a + 1)))
// with r = y / (a + 1), enough once the exponent reaches prec ln 2.
double Series_Terms(const arb_t a, const arb_t y, slong prec)
{
    Arb a1;
    arb_add_ui(a1, a, 1, 64);
    const double s = Log_Estimate(a1) - Log_Estimate(y);  // -ln r > 0
    const double a1d = arf_get_d(arb_midref(a1), ARF_RND_NEAR);
    const double need = static_cast<double>(prec) * std::log(2.0) + 20;
    return a1d * (-s + std::sqrt(s * s + 2 * need / a1d)) + 20;
}

// ln of the series' first term, a ln y - y - ln Gamma(a + 1), roughly (for
// choosing a method and a precision only).
double Log_Prefix_Estimate(const arb_t a, const arb_t y)
{
    Arb t, lg;
    arb_get_mid_arb(t, y);
    arb_log(t, t, 64);
    arb_mul(t, t, a, 64);
    arb_sub(t, t, y, 64);
    arb_add_ui(lg, a, 1, 64);
    arb_lgamma(lg, lg, 64);
    arb_sub(t, t, lg, 64);
    return arf_get_d(arb_midref(t), ARF_RND_NEAR);
}

// P(a, y) for y < a. 1 - Q with Q by Arb cancels -log2 P bits, at most
// lost = -log2(first term) since the series' sum is >= 1; so Q is asked at
// prec + lost + 16 bits, and its ball's own radius says whether that was
// enough (nothing is assumed of Arb's method: a ball not accurate to
// prec - 8 bits goes to the series). Near the mode at large a this is what
// makes P cheap: the series needs about sqrt(2 a prec ln 2) terms there
// (400000 at a = 2^30 and 128 bits, a tenth of a second), while 1 - Q cancels
// a few bits only. In our checks (a = 10^6 to 2^30) Arb's Q is accurate
// enough while prec + lost stays below some 300 to 1000 bits and is not
// above (its asymptotic expansion's bound); the attempt is tried only while
// lost <= 2 prec, where it costs milliseconds when it fails. Further below
// the mode the series is short: its ratio y / (a + 1) is far from 1.
void Lower_Below_Mode(arb_t res, const arb_t a, const arb_t y, slong prec)
{
    const double lost = std::max(0.0, -Log_Prefix_Estimate(a, y) / std::log(2.0));
    if (std::isfinite(lost) && lost <= 2.0 * static_cast<double>(prec) + 64) {
        const slong work = prec + 16 + static_cast<slong>(lost);
        Upper_Arb(res, a, y, work);
        arb_sub_ui(res, res, 1, work);
        arb_neg(res, res);
        if (arb_is_positive(res) && arb_rel_accuracy_bits(res) >= prec - 8)
            return;
    }
    const double terms = Series_Terms(a, y, prec);
    Lower_Series_Ball(res, a, y, prec, static_cast<long>(std::min(2 * terms + 1000, 2e9)));
}

}  // namespace

bool Lower_Series_Sum(arb_t sum, const arb_t a, const arb_t y, slong prec, long max_terms)
{
    // S = sum_k t_k, t_0 = 1, t_k = t_{k-1} y / (a + k): positive terms, no
    // cancellation. With r = y / (a + n + 1) < 1, t_{n+j} <= t_n r^j, so the
    // terms after t_n add at most t_n r / (1 - r).
    Arb t, d, r, bound, one_minus_r;
    arb_one(t);
    arb_one(sum);
    mag_t tail, lower;
    mag_init(tail);
    mag_init(lower);
    bool done = false;
    for (long k = 1; k <= max_terms; ++k) {
        if (k % 4096 == 0) {
            try {
                Check_Deadline();
            } catch (...) {
                mag_clear(tail);
                mag_clear(lower);
                throw;
            }
        }
        arb_add_ui(d, a, static_cast<ulong>(k), prec);
        arb_mul(t, t, y, prec);
        arb_div(t, t, d, prec);
        arb_add(sum, sum, t, prec);
        if (k % 8 != 0)
            continue;
        arb_add_ui(d, a, static_cast<ulong>(k + 1), prec);
        arb_div(r, y, d, prec);
        arb_sub_ui(one_minus_r, r, 1, prec);
        arb_neg(one_minus_r, one_minus_r);
        if (!arb_is_positive(one_minus_r))
            continue;
        arb_mul(bound, t, r, prec);
        arb_div(bound, bound, one_minus_r, prec);
        arb_get_mag(tail, bound);
        arb_get_mag_lower(lower, sum);
        mag_mul_2exp_si(lower, lower, -(prec + 4));
        if (mag_cmp(tail, lower) <= 0) {
            arb_add_error_mag(sum, tail);
            done = true;
            break;
        }
    }
    mag_clear(tail);
    mag_clear(lower);
    return done;
}

void Lower_Series_Ball(arb_t res, const arb_t a, const arb_t y, slong prec, long max_terms)
{
    // P(a, y) = y^a e^-y / Gamma(a + 1) * S.
    Arb sum;
    if (!Lower_Series_Sum(sum, a, y, prec, max_terms)) {
        // [0, 1]: nothing known.
        arb_one(res);
        arb_mul_2exp_si(res, res, -1);
        arb_add_error_2exp_si(res, -1);
        return;
    }
    // ln of the prefix: a ln y - y - ln Gamma(a + 1).
    Arb prefix, lg;
    arb_log(prefix, y, prec);
    arb_mul(prefix, prefix, a, prec);
    arb_sub(prefix, prefix, y, prec);
    arb_add_ui(lg, a, 1, prec);
    arb_lgamma(lg, lg, prec);
    arb_sub(prefix, prefix, lg, prec);
    arb_log(sum, sum, prec);
    arb_add(prefix, prefix, sum, prec);
    arb_exp(res, prefix, prec);
}

void Log_Tail_Ball(arb_t res, const arb_t a, const arb_t y, bool upper, slong prec)
{
    const bool below_mode = arf_cmp(arb_midref(y), arb_midref(a)) < 0;
    Arb v;
    if (below_mode && upper) {
        // Q >= about 1/2 here: directly, unless it is so near 1 that only
        // ln(1 - P) with P by the series gives ln Q its digits.
        Upper_Arb(v, a, y, prec + 16);
        arb_log(res, v, prec);
        if (arb_is_finite(res) && arb_rel_accuracy_bits(res) >= prec - 8)
            return;
    }
    if (below_mode) {
        Lower_Below_Mode(v, a, y, prec);
        if (upper) {
            arb_neg(v, v);
            arb_log1p(res, v, prec);
        } else {
            arb_log(res, v, prec);
        }
        return;
    }
    // At and above the mode Q <= about 1/2: Q directly, P = 1 - Q.
    Upper_Arb(v, a, y, prec + 8);
    if (upper) {
        arb_log(res, v, prec);
    } else {
        arb_neg(v, v);
        arb_log1p(res, v, prec);
    }
}

void Log_Density_Ball(arb_t res, const arb_t a, const arb_t y, slong prec)
{
    // f(x) = y^(a-1) e^-y / (2 Gamma(a)), y = x / 2.
    Arb t, lg;
    arb_sub_ui(t, a, 1, prec);
    arb_log(lg, y, prec);
    arb_mul(t, t, lg, prec);
    arb_sub(t, t, y, prec);
    arb_lgamma(lg, a, prec);
    arb_sub(t, t, lg, prec);
    arb_const_log2(lg, prec);
    arb_sub(res, t, lg, prec);
}
