// The arbiter's questions in ball arithmetic, each in a loop that doubles
// the working precision until the ball decides the answer (Ziv's strategy).
#include "arbiter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>

#include "arb_api.h"
#include "arb_tails.h"
#include "ball_label.h"
#include "large_df_tails.h"
#include "calc_error.h"

namespace {

using Clock = std::chrono::steady_clock;

void Read_Exact(fmpq_t out, const Exact_Number& v)
{
    Fmpz num, den;
    if (fmpz_set_str(num, v.numerator.c_str(), 10) != 0 ||
        fmpz_set_str(den, v.denominator.c_str(), 10) != 0 || fmpz_sgn(den) <= 0)
        throw std::invalid_argument("not an exact number: " + v.numerator + "/" + v.denominator);
    fmpq_set_fmpz_frac(out, num, den);
}

// One call's budget: the precision cap and the wall-time deadline, shared
// by every decision the call makes.
class Budget {
public:
    explicit Budget(const Arbiter_Limits& limits)
        : cap_(limits.max_precision_bits),
          deadline_(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(limits.max_seconds)))
    {
    }

    // attempt(prec) returns the answer once decided, nothing otherwise. The
    // deadline is checked inside the long loops too (Check_Deadline), and
    // before each step: a step at twice the precision costs at least twice
    // the last one (Arb's multiplications grow at least linearly with the
    // precision, the terms a series needs too), so where the deadline lies
    // nearer than that the step could not finish, and the call ends now.
    template <class Attempt>
    auto Run(slong start, Attempt attempt) const
    {
        const Deadline_Scope scope(deadline_);
        slong prec = start < cap_ ? start : cap_;
        for (;;) {
            Check_Deadline();
            const Clock::time_point begun = Clock::now();
            if (auto answer = attempt(prec))
                return *answer;
            const Clock::time_point now = Clock::now();
            if (prec >= cap_ || now + 2 * (now - begun) > deadline_)
                throw Calc_Error(Fault::Undecided);
            prec = 2 * prec < cap_ ? 2 * prec : cap_;
        }
    }

    Clock::time_point Deadline() const { return deadline_; }

private:
    slong cap_;
    Clock::time_point deadline_;
};

// A double of a rational for choosing precisions only (exponents clamped).
double Estimate(const fmpq_t q)
{
    Arb t;
    arb_set_fmpq(t, q, 64);
    const double v = arf_get_d(arb_midref(t), ARF_RND_NEAR);
    return std::isfinite(v) ? v : 1e300;
}

// The precision to start with: the digits asked and room for the
// cancellation of terms as large as a ln y and ln Gamma(a).
slong Start_Precision(int digits, const fmpq_t df, const fmpq_t x)
{
    // The methods for large df cancel nothing: the digits and a margin.
    if (Is_Large_Df(df))
        return static_cast<slong>(3.33 * digits + 48);
    const double d = Estimate(df);
    const double v = Estimate(x);
    const double scale = std::log2(2 + d + std::fabs(v));
    return static_cast<slong>(3.33 * digits + 48 + 2 * scale);
}

// a = df / 2, y = x / 2.
void Half(arb_t res, const fmpq_t v, slong prec)
{
    arb_set_fmpq(res, v, prec);
    arb_mul_2exp_si(res, res, -1);
}

// log2 |q| rounded up, and 0 for |q| < 1: from the integers' sizes, so
// without any limit on the exponent.
slong Log2_Size(const fmpq_t q)
{
    const slong bits = static_cast<slong>(fmpz_bits(fmpq_numref(q))) -
                       static_cast<slong>(fmpz_bits(fmpq_denref(q))) + 1;
    return bits > 0 ? bits : 0;
}

// The bits beyond prec to which a = df / 2 and y = x / 2 are rounded into
// their balls. Every ball stays rigorous whatever this is (Arb carries the
// inputs' radii through); it only keeps the inputs' own roundings from
// deciding the width. ln T moves with ln y by y^a e^-y / (Gamma(a) T) times
// the relative change: for P at most a (the series' sum is >= 1), for Q
// about y (Gamma(a, y) ~ y^(a-1) e^-y for large y); and with ln a by about
// a |ln y| + a ln a. Rounded at prec bits alone, the inputs would widen
// every ball by a factor a at df 2^31 -- no step decides near a midpoint
// until the precision has climbed by those 31 bits, with lnGamma at 2^31
// and the series at every step. The guard of 2 log2 max(a, y) + 2 log2 of
// |ln y| + 16 covers the factors with room.
slong Input_Guard(const fmpq_t df, const fmpq_t x)
{
    const slong size = std::max(Log2_Size(df), Log2_Size(x));
    // |ln y| <= |log2 x| + 1 when x < 1: the denominator's bits.
    const slong log_size = static_cast<slong>(
        std::log2(2.0 + static_cast<double>(fmpz_bits(fmpq_denref(x)))));
    return 2 * size + 2 * log_size + 16;
}

// For large df: a = df / 2, lambda = x / df and mu = lambda - 1 from the
// exact rationals, each rounded once (to a relative 2^-(prec+32)), so that
// mu keeps its digits however near x lies to df.
void Large_Point(arb_t a, arb_t lambda, arb_t mu, const fmpq_t x, const fmpq_t df, slong prec)
{
    Fmpq l, m;
    fmpq_div(l, x, df);
    fmpq_sub_ui(m, l, 1);
    Half(a, df, prec + 32);
    arb_set_fmpq(lambda, l, prec + 32);
    arb_set_fmpq(mu, m, prec + 32);
}

// ln T(x) for x > 0.
void Log_Tail_At(arb_t res, const fmpq_t x, const fmpq_t df, bool upper, slong prec)
{
    if (Is_Large_Df(df)) {
        Arb a, lambda, mu;
        Large_Point(a, lambda, mu, x, df, prec);
        Large_Log_Tail(res, a, lambda, mu, upper, prec);
        return;
    }
    Arb a, y;
    const slong guard = Input_Guard(df, x);
    Half(a, df, prec + guard);
    Half(y, x, prec + guard);
    Log_Tail_Ball(res, a, y, upper, prec);
}

// The sign of a ball, or nothing while it holds 0.
std::optional<int> Sign_Of(const arb_t v)
{
    if (arb_is_positive(v))
        return 1;
    if (arb_is_negative(v))
        return -1;
    return std::nullopt;
}

int Exact_Sign(const fmpq_t v) { return fmpq_sgn(v); }

void Check_Df(const fmpq_t df)
{
    if (fmpq_sgn(df) <= 0)
        throw Calc_Error(Fault::Invalid_Op);
}

void Check_X(const fmpq_t x)
{
    if (fmpq_sgn(x) < 0)
        throw Calc_Error(Fault::Invalid_Value);
}

// The sign of ln T(x) - ln m (m > 0 exact), which is that of T(x) - m, or
// with log_scale that of ln T(x) - m.
int Sign_Against(const fmpq_t x, const fmpq_t df, bool upper, const fmpq_t m, bool log_scale,
                 const Budget& budget)
{
    return budget.Run(Start_Precision(20, df, x), [&](slong prec) -> std::optional<int> {
        Arb t, target;
        Log_Tail_At(t, x, df, upper, prec);
        arb_set_fmpq(target, m, prec);
        if (!log_scale)
            arb_log(target, target, prec);
        arb_sub(t, t, target, prec);
        return Sign_Of(t);
    });
}

// Label of a ball made at each precision.
template <class Make_Ball>
Label Label_By(const Budget& budget, slong start, int digits, Make_Ball make)
{
    if (digits < Min_Digits || digits > Max_Digits)
        throw std::invalid_argument("digits out of range");
    return budget.Run(start, [&](slong prec) -> std::optional<Label> {
        Arb v;
        make(v, prec);
        Label out;
        if (Ball_Label(out, v, digits, prec))
            return out;
        return std::nullopt;
    });
}

Label Infinite(bool negative)
{
    Label out;
    out.kind = Label::Kind::Infinity;
    out.negative = negative;
    return out;
}

}  // namespace

Exact_Number Exact_From_Extended(Extended v)
{
    if (!std::isfinite(v))
        throw std::invalid_argument("not a finite number");
    Exact_Number out;
    if (v == 0)
        return out;
    int e = 0;
    const Extended frac = std::frexp(std::fabs(v), &e);
    // frac in [1/2, 1): 64 bits of it are an integer exactly.
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(frac, 64));
    Fmpz num, den;
    fmpz_set_ui(num, mantissa);
    fmpz_one(den);
    const long shift = static_cast<long>(e) - 64;
    if (shift >= 0)
        fmpz_mul_2exp(num, num, static_cast<ulong>(shift));
    else
        fmpz_mul_2exp(den, den, static_cast<ulong>(-shift));
    Fmpq q;
    fmpq_set_fmpz_frac(q, num, den);
    if (v < 0)
        fmpq_neg(q, q);
    char* n = fmpz_get_str(nullptr, 10, fmpq_numref(static_cast<fmpq*>(q)));
    char* d = fmpz_get_str(nullptr, 10, fmpq_denref(static_cast<fmpq*>(q)));
    out.numerator = n;
    out.denominator = d;
    flint_free(n);
    flint_free(d);
    return out;
}

int Arbiter_Tail_Sign(const Exact_Number& x_in, const Exact_Number& df_in, bool upper,
                      const Exact_Number& m_in, bool log_scale, const Arbiter_Limits& limits)
{
    Fmpq x, df, m;
    Read_Exact(x, x_in);
    Read_Exact(df, df_in);
    Read_Exact(m, m_in);
    Check_Df(df);
    Check_X(x);
    const bool at_zero = fmpq_is_zero(x);
    if (log_scale) {
        // ln T is -inf (P at 0) or 0 (Q at 0), else in (-inf, 0).
        if (at_zero && !upper)
            return -1;
        if (at_zero) {
            return -Exact_Sign(m);
        }
        if (Exact_Sign(m) >= 0)
            return -1;
    } else {
        // T is 0 or 1 at x = 0, else in (0, 1).
        if (at_zero) {
            Fmpq t;
            fmpq_set_si(t, upper ? 1 : 0, 1);
            fmpq_sub(t, t, m);
            return Exact_Sign(t);
        }
        if (Exact_Sign(m) <= 0)
            return 1;
        if (fmpq_cmp_ui(m, 1) >= 0)
            return -1;
    }
    return Sign_Against(x, df, upper, m, log_scale, Budget(limits));
}

namespace {

// P(a < X <= b) for 0 <= a < b, in the form that cancels least: both lower
// tails below the mode, both upper tails above it, else 1 - P(a) - Q(b).
void Interval_Ball(arb_t res, const fmpq_t xa, const fmpq_t xb, const fmpq_t df, slong prec)
{
    Arb half_df, lower_a, upper_b, t;
    Half(half_df, df, prec);
    Fmpq ya, yb;
    fmpq_div_2exp(ya, xa, 1);
    fmpq_div_2exp(yb, xb, 1);
    Arb ya_ball, yb_ball;
    arb_set_fmpq(ya_ball, ya, prec);
    arb_set_fmpq(yb_ball, yb, prec);
    const bool a_zero = fmpq_is_zero(xa);
    auto tail = [&](arb_t out, const fmpq_t x, bool upper) {
        Log_Tail_At(out, x, df, upper, prec);
        arb_exp(out, out, prec);
    };
    if (arf_cmp(arb_midref(yb_ball), arb_midref(half_df)) <= 0 || a_zero) {
        tail(res, xb, false);
        if (!a_zero) {
            tail(t, xa, false);
            arb_sub(res, res, t, prec);
        }
    } else if (arf_cmp(arb_midref(ya_ball), arb_midref(half_df)) >= 0) {
        tail(res, xa, true);
        tail(t, xb, true);
        arb_sub(res, res, t, prec);
    } else {
        tail(lower_a, xa, false);
        tail(upper_b, xb, true);
        arb_one(res);
        arb_sub(res, res, lower_a, prec);
        arb_sub(res, res, upper_b, prec);
    }
}

void Read_Point(fmpq_t x, fmpq_t df, const Exact_Number& x_in, const Exact_Number& df_in)
{
    Read_Exact(x, x_in);
    Read_Exact(df, df_in);
    Check_Df(df);
    Check_X(x);
}

void Read_Interval(fmpq_t xa, fmpq_t xb, fmpq_t df, const Exact_Number& a, const Exact_Number& b,
                   const Exact_Number& d)
{
    Read_Exact(xa, a);
    Read_Exact(xb, b);
    Read_Exact(df, d);
    Check_Df(df);
    Check_X(xa);
    if (fmpq_cmp(xa, xb) > 0)
        throw Calc_Error(Fault::Invalid_Value);
}

}  // namespace

int Arbiter_Interval_Sign(const Exact_Number& a_in, const Exact_Number& b_in,
                          const Exact_Number& df_in, const Exact_Number& m_in, bool log_scale,
                          const Arbiter_Limits& limits)
{
    Fmpq xa, xb, df, m;
    Read_Interval(xa, xb, df, a_in, b_in, df_in);
    Read_Exact(m, m_in);
    if (fmpq_equal(xa, xb))  // the probability is 0, its logarithm -inf
        return log_scale ? -1 : -Exact_Sign(m);
    if (!log_scale && Exact_Sign(m) <= 0)
        return 1;
    if (!log_scale && fmpq_cmp_ui(m, 1) >= 0)
        return -1;
    if (log_scale && Exact_Sign(m) >= 0)
        return -1;
    return Budget(limits).Run(Start_Precision(20, df, xb), [&](slong prec) -> std::optional<int> {
        Arb v, target;
        Interval_Ball(v, xa, xb, df, prec);
        arb_set_fmpq(target, m, prec);
        if (log_scale)
            arb_log(v, v, prec);
        arb_sub(v, v, target, prec);
        return Sign_Of(v);
    });
}

Label Arbiter_Tail_Label(const Exact_Number& x_in, const Exact_Number& df_in, bool upper,
                         bool log_scale, int digits, const Arbiter_Limits& limits)
{
    Fmpq x, df;
    Read_Point(x, df, x_in, df_in);
    if (fmpq_is_zero(x)) {
        // P = 0 (ln: -inf), Q = 1 (ln: 0).
        if (!upper)
            return log_scale ? Infinite(true) : Label{};
        if (log_scale)
            return Label{};
        return Label_By(Budget(limits), 64, digits, [](arb_t v, slong) { arb_one(v); });
    }
    return Label_By(Budget(limits), Start_Precision(digits, df, x), digits,
                    [&](arb_t v, slong prec) {
                        Log_Tail_At(v, x, df, upper, prec);
                        if (!log_scale)
                            arb_exp(v, v, prec);
                    });
}

Label Arbiter_Interval_Label(const Exact_Number& a_in, const Exact_Number& b_in,
                             const Exact_Number& df_in, bool log_scale, int digits,
                             const Arbiter_Limits& limits)
{
    Fmpq xa, xb, df;
    Read_Interval(xa, xb, df, a_in, b_in, df_in);
    if (fmpq_equal(xa, xb))
        return log_scale ? Infinite(true) : Label{};
    return Label_By(Budget(limits), Start_Precision(digits, df, xb), digits,
                    [&](arb_t v, slong prec) {
                        Interval_Ball(v, xa, xb, df, prec);
                        if (log_scale)
                            arb_log(v, v, prec);
                    });
}

Label Arbiter_Density_Label(const Exact_Number& x_in, const Exact_Number& df_in, bool log_scale,
                            int digits, const Arbiter_Limits& limits)
{
    Fmpq x, df;
    Read_Point(x, df, x_in, df_in);
    if (fmpq_is_zero(x)) {
        // The limit at 0: x^(a-1) is infinite for df < 2, 1/2 at df = 2.
        const int c = fmpq_cmp_ui(df, 2);
        if (c < 0)
            return Infinite(false);
        if (c > 0)
            return log_scale ? Infinite(true) : Label{};
        return Label_By(Budget(limits), 64, digits, [&](arb_t v, slong prec) {
            arb_one(v);
            arb_mul_2exp_si(v, v, -1);
            if (log_scale)
                arb_log(v, v, prec);
        });
    }
    return Label_By(Budget(limits), Start_Precision(digits, df, x), digits,
                    [&](arb_t v, slong prec) {
                        Arb a, y;
                        if (Is_Large_Df(df)) {
                            Arb lambda, mu;
                            Large_Point(a, lambda, mu, x, df, prec);
                            Large_Log_Density(v, a, lambda, mu, prec);
                            if (!log_scale)
                                arb_exp(v, v, prec);
                            return;
                        }
                        const slong guard = Input_Guard(df, x);
                        Half(a, df, prec + guard);
                        Half(y, x, prec + guard);
                        Log_Density_Ball(v, a, y, prec);
                        if (!log_scale)
                            arb_exp(v, v, prec);
                    });
}

Log_Tail_Enclosure Arbiter_Log_Tail(Extended x, Extended df, bool upper, long bits)
{
    Fmpq xq, dq;
    Read_Exact(xq, Exact_From_Extended(x));
    Read_Exact(dq, Exact_From_Extended(df));
    Check_Df(dq);
    Check_X(xq);
    if (fmpq_is_zero(xq)) {
        if (upper)
            return {0, 0};
        return {-std::numeric_limits<Extended>::infinity(), 0};
    }
    Arbiter_Limits limits;
    Arb v;
    const slong want = bits;
    Budget(limits).Run(want + 16, [&](slong prec) -> std::optional<bool> {
        Log_Tail_At(v, xq, dq, upper, prec);
        if (arb_is_finite(v) && arb_rel_accuracy_bits(v) >= want)
            return true;
        return std::nullopt;
    });
    // The midpoint to 64 bits, nearest; the radius plus that rounding, up.
    // Below 2^-16382 in size (ln T for T that near 1: ln P = -Q for x far
    // above df, whose exponent may pass any machine integer) the extended
    // numbers are the multiples of 2^-16445: there the midpoint is the
    // nearest multiple (0 below the range), the radius the next one up, so
    // that both convert exactly.
    auto to_grid = [](arf_t r, const arf_t a, arf_rnd_t rnd) {
        Fmpz n;
        arf_t t;
        arf_init(t);
        arf_mul_2exp_si(t, a, 16445);
        arf_get_fmpz(n, t, rnd);
        arf_set_fmpz(r, n);
        arf_mul_2exp_si(r, r, -16445);
        arf_clear(t);
    };
    arf_t mid, err;
    arf_init(mid);
    arf_init(err);
    if (arf_cmpabs_2exp_si(arb_midref(v), -16382) < 0)
        to_grid(mid, arb_midref(v), ARF_RND_NEAR);
    else
        arf_set_round(mid, arb_midref(v), 64, ARF_RND_NEAR);
    arf_sub(err, arb_midref(v), mid, ARF_PREC_EXACT, ARF_RND_DOWN);
    arf_abs(err, err);
    arf_t rad;
    arf_init(rad);
    arf_set_mag(rad, arb_radref(v));
    arf_add(err, err, rad, 64, ARF_RND_UP);
    if (arf_cmpabs_2exp_si(err, -16382) < 0)
        to_grid(err, err, ARF_RND_UP);
    auto to_extended = [](const arf_t a) {
        Fmpz man, exp;
        arf_get_fmpz_2exp(man, exp, a);
        const bool negative = fmpz_sgn(man) < 0;
        fmpz_abs(man, man);
        const auto m = static_cast<Extended>(fmpz_get_ui(man));
        const Extended r = std::ldexp(m, static_cast<int>(fmpz_get_si(exp)));
        return negative ? -r : r;
    };
    Log_Tail_Enclosure out{to_extended(mid), to_extended(err)};
    arf_clear(mid);
    arf_clear(err);
    arf_clear(rad);
    return out;
}

namespace {

// ln T(e^u) - target and its derivative in u, d ln T / d ln x = +-x f / T.
void Log_Tail_In_U(arb_t h, arb_t slope, const arb_t u, const arb_t a, bool upper,
                   const arb_t target, slong prec)
{
    Arb x, y, log_f, t;
    arb_exp(x, u, prec);
    arb_mul_2exp_si(y, x, -1);
    Log_Tail_Ball(t, a, y, upper, prec);
    arb_sub(h, t, target, prec);
    Log_Density_Ball(log_f, a, y, prec);
    arb_add(log_f, log_f, u, prec);
    arb_sub(log_f, log_f, t, prec);
    arb_exp(slope, log_f, prec);
    if (upper)
        arb_neg(slope, slope);
}

// The normal quantile z with ln P(Z > z) or ln P(Z <= z) = log_t (upper or
// not; Abramowitz and Stegun 26.2.23, from the smaller tail's logarithm),
// and the lower tail's logarithm beside it.
struct Normal_Start {
    double z, log_lower;
};

Normal_Start Normal_Quantile_Of_Log(double log_t, bool upper)
{
    const double log_upper = upper ? log_t : std::log(-std::expm1(log_t));
    const double log_lower = upper ? std::log(-std::expm1(log_t)) : log_t;
    const bool right = log_upper < log_lower;
    const double t = std::sqrt(-2 * (right ? log_upper : log_lower));
    const double z = t - (2.515517 + 0.802853 * t + 0.010328 * t * t) /
                             (1 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
    return {right ? z : -z, log_lower};
}

// A start for u = ln x: Wilson and Hilferty's cube (Johnson, Kotz and
// Balakrishnan, Continuous Univariate Distributions 1, 18.24) with the
// normal quantile of Abramowitz and Stegun 26.2.23 (from ln q, so any tail),
// or, far in the lower tail, x ~ 2 (p Gamma(a + 1))^(1/a) from the series'
// first term.
double Start_U(double log_t, bool upper, double df)
{
    const auto [z, log_lower] = Normal_Quantile_Of_Log(log_t, upper);
    const double c = 2 / (9 * df);
    const double w = 1 - c + z * std::sqrt(c);
    if (w > 0.05 && std::isfinite(w))
        return std::log(df) + 3 * std::log(w);
    const double a = df / 2;
    Arb g;
    arb_set_d(g, a + 1);
    arb_lgamma(g, g, 64);
    return std::log(2.0) + (log_lower + arf_get_d(arb_midref(g), ARF_RND_NEAR)) / a;
}

// The quantile's x to about prec bits: a bracket in u found by steps that
// double, then Newton's method kept inside it, bisecting where a step
// leaves it (as Numerical Recipes' rtsafe). An approximation only: the
// label is proved afterwards by the signs at its rounding midpoints.
// eval(h, slope, at) gives h = ln T - target at u = at and its slope.
template <class Eval>
void Root_Search(arb_t u, const Eval& eval, bool upper, slong prec, const arb_t start,
                 const arb_t first_width)
{
    Arb h, slope, step, lo, hi;
    // h rises with u for the lower tail, falls for the upper one.
    const int rising = upper ? -1 : 1;
    auto side = [&](const arb_t at) {
        eval(h, slope, at);
        const int s = arf_sgn(arb_midref(h));
        return s * rising;
    };
    arb_set(u, start);
    int s0 = side(u);
    if (s0 == 0)
        return;
    // s0 > 0: the root is below u.
    Arb width;
    arb_set(width, first_width);
    arb_set(lo, u);
    arb_set(hi, u);
    for (int i = 0; i < 200; ++i) {
        Check_Deadline();
        Arb probe;
        if (s0 > 0)
            arb_neg(probe, width);
        else
            arb_set(probe, width);
        arb_add(probe, u, probe, prec);
        arb_get_mid_arb(probe, probe);
        const int s = side(probe);
        if (s0 > 0) {
            arb_set(hi, lo);
            arb_set(lo, probe);
        } else {
            arb_set(lo, hi);
            arb_set(hi, probe);
        }
        if (s != s0)
            break;
        arb_mul_2exp_si(width, width, 1);
    }
    arb_add(u, lo, hi, prec);
    arb_mul_2exp_si(u, u, -1);
    arb_get_mid_arb(u, u);
    for (int i = 0; i < 400; ++i) {
        Check_Deadline();
        const int s = side(u);
        if (s == 0)
            break;
        if (s > 0)
            arb_set(hi, u);
        else
            arb_set(lo, u);
        arb_div(step, h, slope, prec);
        // Converged where Newton's own step is below the working precision
        // (before the bracket's test: u - step then rounds to u itself, which
        // would count as leaving the bracket and start a bisection of some
        // 30 steps from the bracket's width down).
        const slong scale_now = std::max<slong>(0, arf_abs_bound_lt_2exp_si(arb_midref(u)));
        if (arb_is_finite(step) && arf_cmpabs_2exp_si(arb_midref(step), scale_now - prec + 24) < 0)
            break;
        Arb next;
        arb_sub(next, u, step, prec);
        arb_get_mid_arb(next, next);
        if (!arb_is_finite(next) || arf_cmp(arb_midref(next), arb_midref(lo)) <= 0 ||
            arf_cmp(arb_midref(next), arb_midref(hi)) >= 0) {
            arb_add(next, lo, hi, prec);
            arb_mul_2exp_si(next, next, -1);
            arb_get_mid_arb(next, next);
        }
        // Converged: the step is below the working precision.
        Arb change;
        arb_sub(change, next, u, prec);
        arb_abs(change, change);
        arb_set(u, next);
        Arb width_now;
        arb_sub(width_now, hi, lo, prec);
        const slong scale = std::max<slong>(0, arf_abs_bound_lt_2exp_si(arb_midref(u)));
        if (arf_cmpabs_2exp_si(arb_midref(change), scale - prec + 24) < 0 ||
            arf_cmpabs_2exp_si(arb_midref(width_now), scale - prec + 24) < 0)
            break;
    }
}

void Root_In_U(arb_t u, const fmpq_t df, bool upper, const arb_t target, slong prec, double start,
               double first_width)
{
    Arb a, s, w;
    Half(a, df, prec);
    arb_set_d(s, start);
    arb_set_d(w, first_width);
    Root_Search(
        u,
        [&](arb_t h, arb_t slope, const arb_t at) {
            Log_Tail_In_U(h, slope, at, a, upper, target, prec);
        },
        upper, prec, s, w);
}

// The root first at 64 bits from the rough start, then at prec bits from
// there: the steps from a start far off cost the most (each a tail, of
// about 400000 terms of the series at df 2^31 near the mode), and at 64 bits
// they cost least; the second pass needs a few Newton steps, its bracket
// found from a width of 2^-30 in u.
void Approximate_Root(arb_t x, const fmpq_t df, bool upper, const arb_t target, slong prec,
                      double start)
{
    // The first bracket's width: ln x spreads by about sqrt(2 / df) for
    // large df (the variance of X is 2 df), so a step of 1 in u would leave
    // the region for the far tails at df 2^31 (each probe there one more
    // long series below the mode, and some 20 bisections back).
    const double spread = std::min(1.0, std::sqrt(8 / std::max(Estimate(df), 1e-300)));
    Arb u;
    if (prec > 96) {
        Root_In_U(u, df, upper, target, 64, start, spread);
        const double coarse = arf_get_d(arb_midref(u), ARF_RND_NEAR);
        if (std::isfinite(coarse))
            Root_In_U(u, df, upper, target, prec, coarse, std::ldexp(1.0, -30));
        else
            Root_In_U(u, df, upper, target, prec, start, spread);
    } else {
        Root_In_U(u, df, upper, target, prec, start, spread);
    }
    arb_exp(x, u, prec);
}

// For large df the root in u = ln(x / df), whose balls keep their relative
// accuracy near u = 0 (lambda = e^u and mu = e^u - 1 each from u), with
// every quantity a ball (df up to 1e4932: sqrt(8 / df) is no double).
void Large_Eval(arb_t h, arb_t slope, const arb_t u, const arb_t a, bool upper,
                const arb_t target, slong prec)
{
    Arb lambda, mu, t, s;
    arb_exp(lambda, u, prec + 16);
    arb_expm1(mu, u, prec + 16);
    Large_Log_Tail(t, a, lambda, mu, upper, prec);
    arb_sub(h, t, target, prec);
    // d ln T / du = -+ y^a e^-y / (Gamma(a) T)
    Large_Log_Slope_Numerator(s, a, mu, lambda, prec);
    arb_sub(s, s, t, prec);
    arb_exp(slope, s, prec);
    if (upper)
        arb_neg(slope, slope);
}

// The start in u = ln(x / df): Wilson and Hilferty's cube as in Start_U,
// 3 ln(1 - c + z sqrt c), c = 2 / (9 df), through log1p; far in the lower
// tail ln(y / a) from the series' first term, y ~ (p Gamma(a + 1))^(1/a).
// ln t beyond a double's range (ln p = -1e4000) takes z = sqrt(-2 ln t),
// the normal quantile's leading term, in a ball.
void Large_Start_U(arb_t u, const arb_t log_t, bool upper, const fmpq_t df)
{
    const double lt = arf_get_d(arb_midref(log_t), ARF_RND_NEAR);
    Arb z, log_lower;
    if (std::isfinite(lt) && lt > -1e300) {
        const auto [zd, ll] = Normal_Quantile_Of_Log(lt, upper);
        arb_set_d(z, std::isfinite(zd) ? zd : 0);
        arb_set_d(log_lower, ll);
    } else {
        // ln t far below any double: the tail asked is the smaller one.
        arb_mul_si(z, log_t, -2, 64);
        arb_sqrt(z, z, 64);
        if (!upper)
            arb_neg(z, z);
        if (upper)
            arb_zero(log_lower);
        else
            arb_set_round(log_lower, log_t, 64);
    }
    Arb c, w;
    arb_set_fmpq(c, df, 64);
    arb_mul_ui(c, c, 9, 64);
    arb_ui_div(c, 2, c, 64);
    arb_sqrt(w, c, 64);
    arb_mul(w, w, z, 64);
    arb_sub(w, w, c, 64);
    if (arb_is_finite(w) && arf_cmp_d(arb_midref(w), -0.95) > 0) {
        arb_log1p(u, w, 64);
        arb_mul_ui(u, u, 3, 64);
    } else {
        Arb a, g;
        arb_set_fmpq(a, df, 64);
        arb_mul_2exp_si(a, a, -1);
        arb_add_ui(g, a, 1, 64);
        arb_lgamma(g, g, 64);
        arb_add(g, g, log_lower, 64);
        arb_div(g, g, a, 64);
        arb_log(a, a, 64);
        arb_sub(u, g, a, 64);
    }
    arb_get_mid_arb(u, u);
}

// The root as Approximate_Root does it: at 64 bits from the start, then at
// prec from there, the first bracket's width sqrt(8 / df) in u (the spread
// of ln X) or 2^-8 of the start's |u| if more, the second's 2^-30 of it.
void Large_Approximate_Root(arb_t x, const fmpq_t df, bool upper, const arb_t target, slong prec)
{
    Arb u, start, spread, a;
    Large_Start_U(start, target, upper, df);
    arb_set_fmpq(spread, df, 64);
    arb_ui_div(spread, 8, spread, 64);
    arb_sqrt(spread, spread, 64);
    // Far in a tail the start lies some way off in u: the steps start from
    // 2^-8 of it there (200 doublings of the spread alone would not reach).
    Arb far;
    arb_abs(far, start);
    arb_mul_2exp_si(far, far, -8);
    arb_max(spread, spread, far, 64);
    arb_get_mid_arb(spread, spread);
    auto solve = [&](slong p, const arb_t from, const arb_t width) {
        Half(a, df, p + 32);
        Root_Search(
            u,
            [&](arb_t h, arb_t slope, const arb_t at) {
                Large_Eval(h, slope, at, a, upper, target, p);
            },
            upper, p, from, width);
    };
    solve(64, start, spread);
    if (prec > 96 && arb_is_finite(u)) {
        Arb coarse, width;
        arb_get_mid_arb(coarse, u);
        arb_mul_2exp_si(width, spread, -30);
        solve(prec, coarse, width);
    }
    Arb d;
    arb_set_fmpq(d, df, prec);
    arb_exp(x, u, prec);
    arb_mul(x, x, d, prec);
}

}  // namespace

Label Arbiter_Quantile_Label(const Exact_Number& p_in, const Exact_Number& df_in, bool upper,
                             bool log_p, int digits, const Arbiter_Limits& limits)
{
    if (digits < Min_Digits || digits > Max_Digits)
        throw std::invalid_argument("digits out of range");
    Fmpq p, df;
    Read_Exact(p, p_in);
    Read_Exact(df, df_in);
    Check_Df(df);
    // T(0) = 0 (lower) or 1 (upper), T(inf) = 1 or 0.
    if (log_p) {
        if (fmpq_sgn(p) > 0)
            throw Calc_Error(Fault::Invalid_Op);
        if (fmpq_is_zero(p))
            return upper ? Label{} : Infinite(false);
    } else {
        if (fmpq_sgn(p) < 0 || fmpq_cmp_ui(p, 1) > 0)
            throw Calc_Error(Fault::Invalid_Op);
        if (fmpq_is_zero(p))
            return upper ? Infinite(false) : Label{};
        if (fmpq_is_one(p))
            return upper ? Label{} : Infinite(false);
    }
    const Budget budget(limits);
    const Deadline_Scope scope(budget.Deadline());
    // The target on the log scale: ln p, or p itself.
    Fmpq zero;
    const bool large = Is_Large_Df(df);
    const slong prec = static_cast<slong>(3.33 * digits + 64 +
                                          (large ? 0 : 2 * std::log2(2 + Estimate(df))) +
                                          std::log2(1 + std::fabs(Estimate(p))));
    Arb target, x;
    arb_set_fmpq(target, p, prec);
    if (!log_p)
        arb_log(target, target, prec);
    const double log_t = arf_get_d(arb_midref(target), ARF_RND_NEAR);
    if (large)
        Large_Approximate_Root(x, df, upper, target, prec);
    else
        Approximate_Root(x, df, upper, target, prec, Start_U(log_t, upper, Estimate(df)));
    Label label = Nearest_Label(x, digits, prec);
    // A root the search did not find (no finite positive x) is no label to
    // step from.
    if (label.kind != Label::Kind::Finite)
        throw Calc_Error(Fault::Undecided);
    // The root r has this label when m_low <= r < m_high (ties away from
    // zero). T falls with x for the upper tail, so r >= m exactly where
    // T(m) >= p; for the lower tail where T(m) <= p. sign(T(m) - p) is never
    // 0 at a midpoint m > 0 (only at x = 0 is T exactly known), so each
    // test is a strict one.
    const int falling = upper ? 1 : -1;
    auto root_at_or_above = [&](const Label& mid_label_a, const Label& mid_label_b) {
        Fmpq va, vb, m;
        Label_Value(va, mid_label_a);
        Label_Value(vb, mid_label_b);
        fmpq_add(m, va, vb);
        fmpq_div_2exp(m, m, 1);
        return falling * Sign_Against(m, df, upper, p, log_p, budget) > 0;
    };
    for (int moves = 0; moves < 64; ++moves) {
        const Label below = Previous_Label(label);
        const Label above = Next_Label(label);
        if (!root_at_or_above(below, label)) {
            label = below;
            continue;
        }
        if (root_at_or_above(label, above)) {
            label = above;
            continue;
        }
        return label;
    }
    throw Calc_Error(Fault::Undecided);
}
