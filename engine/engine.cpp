// Two phases for every answer. The fast phase (gamma_tails.h) gives a tail
// with a bound on its error, or a quantile by a safeguarded Halley iteration
// on the logarithm of the smaller tail with a bound from the residual; the
// answer stands when every value its bound allows prints the same nine
// digits. Otherwise the accurate tails (tails.h, the density integrated
// relative to its value at x) decide: for a quantile by the side of the one
// rounding midpoint the fast bound leaves open.
#include "engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "calc_error.h"
#include "chi_square.h"
#include "engine_stats.h"
#include "gamma_tails.h"
#include "integrate.h"
#include "tails.h"

namespace {

constexpr Extended U = 0x1p-64L;
constexpr Extended Inf = std::numeric_limits<Extended>::infinity();
constexpr Extended Smallest = std::numeric_limits<Extended>::min();
const Extended Log_Smallest = std::log(Smallest);

std::atomic<std::uint64_t> Fallbacks{0};
void Count_Fallback() { Fallbacks.fetch_add(1, std::memory_order_relaxed); }

// The shown label rounds the 18-digit decimal of the value half up, the
// test below the value itself: the two agree whenever the value is more
// than a relative 5e-18 from a midpoint. Every interval is therefore at
// least 1e-17 of the value wide on each side.
constexpr Extended Min_Relative_Bound = 1e-17L;

// The nine-digit text of v rounded to nearest: mantissa digits and exponent.
struct Label {
    long long digits;  // 100000000 .. 999999999
    int exponent;      // of the leading digit
};

Label Label_Of(Extended v)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.8Le", v);
    long long d = buf[0] - '0';
    for (int k = 2; k < 10; ++k)
        d = d * 10 + (buf[k] - '0');
    return {d, std::atoi(buf + 11)};
}

bool Same_Label(Label a, Label b) { return a.digits == b.digits && a.exponent == b.exponent; }

// 10^k for |k| <= 27, exactly: 5^27 < 2^64, so each is an extended value.
constexpr Extended Exact_Power_Of_Ten(int k)
{
    Extended p = 1;
    for (int i = 0; i < (k < 0 ? -k : k); ++i)
        p *= 10;
    return k < 0 ? 1 / p : p;
}

// The test below in arithmetic, where it is quick to decide: lo and hi
// scaled to nine digits before the point lie between the same two
// half-way points k - 1/2 and k + 1/2. Scaling and the two products round
// by a few units of 2^-64 at most (the power of ten is exact, or within an
// ulp of powl); widening the interval by 1e-18 of itself covers that, so a
// "same" is never wrong. Near a power of ten, or too near a half-way point
// to tell, it gives no answer.
enum class Verdict { Same, Differ, Unknown };

Verdict Quick_Labels(Extended lo, Extended hi)
{
    constexpr Extended Slack = 1e-18L;
    const int e = static_cast<int>(std::floor(std::log10(lo)));
    const int k = 8 - e;
    const Extended scale = k >= -27 && k <= 27 ? Exact_Power_Of_Ten(k) : std::pow(10.0L, k);
    const Extended m_lo = lo * scale * (1 - Slack);
    const Extended m_hi = hi * scale * (1 + Slack);
    if (!(m_lo >= 1.0e8L + 1) || !(m_hi < 1.0e9L - 1))
        return Verdict::Unknown;
    return std::floor(m_lo + 0.5L) == std::floor(m_hi + 0.5L) ? Verdict::Same : Verdict::Differ;
}

// True when every value within a relative bound of v > 0 shows the same
// nine digits.
bool Label_Is_Certain(Extended v, Extended relative_bound)
{
    if (!(relative_bound < 1e-3L) || !(v > 0))
        return false;
    const Extended b = std::max(relative_bound, Min_Relative_Bound);
    const Extended lo = v * (1 - b);
    const Extended hi = v * (1 + b);
    if (Quick_Labels(lo, hi) == Verdict::Same)
        return true;
    return Same_Label(Label_Of(lo), Label_Of(hi));
}

// The accurate phase's logarithm of one tail.
Extended Accurate_Log_Tail(Extended x, std::int32_t df, bool upper)
{
    if (!(x > 0))
        return upper ? 0.0L : -Inf;
    const Smaller_Tail t = Chi_Log_Smaller_Tail_DF(x, df);
    if (t.upper == upper)
        return t.log_value;
    return std::log1p(-std::exp(t.log_value));
}

// What is allowed for the accurate tails where they enter a sum: tails.h
// claims 2e-17 relative, growing as |ln tail| 2^-64 far out, but a lower
// tail of 1e-2163 at df = 41216 was found 1.5e-14 off mpmath (3 |ln| 2^-64);
// 64 |ln| 2^-64 covers that.
Extended Accurate_Error(Extended log_tail) { return 8e-17L + 64 * U * std::fabs(log_tail); }

// ------------------------------------------------------------ probabilities

Extended Probability(Extended x, std::int32_t df, bool upper, Fault too_small)
{
    if (!(x > 0))
        return upper ? 1.0L : 0.0L;
    const Fast_Tail f = Fast_Log_Tail(x, df, upper);
    if (f.log_value + f.error < Log_Smallest)
        throw Calc_Error(too_small);
    if (f.log_value - f.error >= Log_Smallest) {
        const Extended v = std::exp(f.log_value);
        // exp rounds once more; the logarithm's error is relative to first
        // order, 1.01 covers the second.
        if (Label_Is_Certain(v, 1.01L * f.error + 2 * U))
            return v;
    }
    Count_Fallback();
    const Extended L = Accurate_Log_Tail(x, df, upper);
    if (!(L >= Log_Smallest))
        throw Calc_Error(too_small);
    return std::exp(L);
}

// ln(e^L1 - e^L2) for L1 > L2 with the errors e1, e2 of the two logarithms.
struct Log_Bounded {
    Extended value, error;
    Extended cancellation = 0;  // how much larger the parts are than the result
};

Log_Bounded Log_Difference(Extended L1, Extended e1, Extended L2, Extended e2)
{
    const Extended w = std::exp(L2 - L1);
    if (!(w < 1))
        return {-Inf, Inf};
    const Extended v = L1 + std::log1p(-w);
    return {v, e1 + (e1 + e2 + 2 * U) * w / (1 - w) + U * (std::fabs(v) + std::fabs(L1) + 2),
            w / (1 - w)};
}

// ln(1 - e^L1 - e^L2), both tails below about 0.6.
Log_Bounded Log_Middle(Extended L1, Extended e1, Extended L2, Extended e2)
{
    const Extended t1 = std::exp(L1), t2 = std::exp(L2);
    const Extended r = (1 - t1) - t2;
    if (!(r > 0))
        return {-Inf, Inf};
    const Extended abs_error = t1 * (e1 + 2 * U) + t2 * (e2 + 2 * U) + 3 * U;
    const Extended v = std::log(r);
    return {v, abs_error / r + U * (std::fabs(v) + 1), (t1 + t2) / r};
}

// ln P(a < X <= b) from two tails, each given as a function (x, upper) ->
// (log, error).
template <class Tail>
Log_Bounded Interval_From_Tails(Extended a, Extended b, std::int32_t df, const Tail& tail)
{
    // The accurate tails' own sides, so that each tail used is the smaller.
    const Extended m = Chi_Tail_Switch_Point(df);
    if (a >= m) {
        const Log_Bounded qa = tail(a, true), qb = tail(b, true);
        return Log_Difference(qa.value, qa.error, qb.value, qb.error);
    }
    if (b <= m) {
        const Log_Bounded pb = tail(b, false);
        if (!(a > 0))
            return pb;
        const Log_Bounded pa = tail(a, false);
        return Log_Difference(pb.value, pb.error, pa.value, pa.error);
    }
    const Log_Bounded qb = tail(b, true);
    if (!(a > 0))
        return {std::log1p(-std::exp(qb.value)), 2 * (qb.error + 2 * U)};
    const Log_Bounded pa = tail(a, false);
    return Log_Middle(pa.value, pa.error, qb.value, qb.error);
}

// ln of the integral of the density over [a, b], relative to the density at
// a, in a variable v in [0, 4] (the integrator accepts no piece 1 or more
// wide): for narrow intervals, where both differences of tails cancel.
Extended Log_Density_Integral(Extended a, Extended b, std::int32_t df)
{
    const Extended n = static_cast<Extended>(df) / 2 - 1;
    const Extended h = (b - a) / 4;
    const auto kernel = [n, a, h](Extended v) {
        const Extended s = h * v;
        return std::exp(n * std::log1p(s / a) - s / 2);
    };
    return Chi_Log_Density_DF(a, df) + std::log(h) + std::log(Integrate(kernel, 0.0L, 4.0L));
}

// ------------------------------------------------------------ quantiles

// The normal upper quantile for 0 < t <= 1/2 (A&S 26.2.23, |error| < 4.5e-4).
Extended Normal_Upper_Quantile(Extended t)
{
    const Extended w = std::sqrt(-2 * std::log(t));
    return w - (2.515517L + w * (0.802853L + w * 0.010328L)) /
                   (1 + w * (1.432788L + w * (0.189269L + w * 0.001308L)));
}

// A closed-form start for the x with the tail on `upper`'s side equal to t
// (t <= 1/2): Wilson and Hilferty's cube (A&S 26.4.17) in the middle; for the
// lower tail below it, where P(a, y) ~ y^a / Gamma(a + 1), y = (t Gamma(a+1))^(1/a)
// (its logarithm, as the value may be far below the range); for the upper
// tail of few degrees of freedom far out, where Q(a, y) ~ y^(a-1) e^-y / Gamma(a),
// y = -ln t + (a - 1) ln y - ln Gamma(a) by a few substitutions.
Extended Log_Start(Extended log_t, Extended t, std::int32_t df, bool upper)
{
    const Extended a = static_cast<Extended>(df) / 2;
    const Extended z = Normal_Upper_Quantile(t);
    const Extended c = 2.0L / (9.0L * df);
    const Extended cube = 1 - c + (upper ? z : -z) * std::sqrt(c);
    const Extended wh = cube > 0 ? df * cube * cube * cube : 0;
    if (!upper) {
        // The cube is good down to where it nears 0; below, the power.
        if (cube > 0.2L)
            return std::log(wh);
        return (log_t + Log_Gamma(a + 1)) / a + std::log(2.0L);
    }
    if (df < 10 && -log_t > 4 * a + 4) {
        Extended y = -log_t;
        for (int i = 0; i < 4; ++i)
            y = -log_t + (a - 1) * std::log(y) - Log_Gamma(a);
        if (y > a)
            return std::log(2 * y);
    }
    return std::log(wh > 0 ? wh : 2 * a);
}

// The quantile's result of the fast phase: x, and a relative bound on its
// error (infinite when the iteration did not settle).
constexpr Extended Value_Bound = 1e-15L;

struct Fast_Root {
    Extended x, bound;
};

// Halley's iteration on g(x) = ln T(x) - ln t, T the tail on `upper`'s
// side, in the variable ln x for the lower tail (which may be solved by x
// far below 1) and x for the upper one; a bracket is kept from the signs of
// g, and a step that would leave it is replaced by one of bisection (in the
// geometric mean when the bracket spans more than a factor 4). After every
// evaluation the root's distance is bounded by the residual plus the
// errors of ln T and ln t, divided by the slope g' = +-f/T:
// |x* - x| <= 1.01 (|g| + e_T + e_t) / |g'|, the 1.01 covering the change
// of g' over that distance, which is checked to be below 0.5 % (|g''/g'|
// times the distance). The iteration ends as soon as that bound certifies
// the label and is below Value_Bound or the residual within the noise, or when the steps no longer
// move x (the best iterate is then certified, or not, by the caller).
Fast_Root Fast_Quantile(Extended log_t, Extended t, std::int32_t df, bool upper)
{
    const Extended a = static_cast<Extended>(df) / 2;
    const Extended log_t_error = U * (std::fabs(log_t) + 1);
    Extended log_x = Log_Start(log_t, t, df, upper);
    if (!upper && df == 1 && !(log_x > Log_Smallest + 1))
        return {std::exp(log_x), Inf};  // left to the caller's range test
    Extended x = std::exp(log_x);
    Extended lo = 0, hi = Inf;
    Extended best_bound = Inf, best_x = x;
    for (int iteration = 0; iteration < 40; ++iteration) {
        const Fast_Tail f = Fast_Log_Tail(x, df, upper);
        if (!std::isfinite(f.error))
            break;
        const Extended g = f.log_value - log_t;
        const Extended slope = (upper ? -1 : 1) * std::exp(f.log_density - f.log_value);
        // g''/g' = f'/f - g' = (a - 1)/x - 1/2 - g': the ratio, as g' itself
        // may be near the top of the range where x is tiny.
        const Extended bend = (a - 1) / x - 0.5L - slope;
        const Extended dist = 1.01L * (std::fabs(g) + f.error + log_t_error) / std::fabs(slope);
        if (std::isfinite(dist) && std::fabs(bend) * dist < 0.005L) {
            const Extended rel = dist / x;
            if (rel < best_bound) {
                best_bound = rel;
                best_x = x;
            }
            // One step more than the label needs, as a rule: the value
            // itself then gives p back through its tail to many digits. No
            // step can do better once the residual is within the noise of
            // the tail.
            const bool settled = std::fabs(g) <= 2 * (f.error + log_t_error);
            if ((rel <= Value_Bound || settled) && Label_Is_Certain(x, rel))
                return {x, rel};
        }
        if (g == 0)
            break;
        // g falls with x for the upper tail, rises for the lower one.
        if ((g > 0) == upper)
            lo = x;
        else
            hi = x;
        Extended next;
        if (upper) {
            // Halley: 2 g g' / (2 g'^2 - g g'') = 2 g / (g' (2 - g (g''/g') / g')).
            const Extended den = 2 - g * bend / slope;
            const Extended step = den > 0 ? 2 * g / (slope * den) : g / slope;
            next = x - step;
        } else {
            // h(u) = g(e^u): h' = x g', h'' = x g' + x^2 g''.
            const Extended h1 = x * slope;
            // h''/h' = 1 + x g''/g'.
            const Extended h_bend = 1 + x * bend;
            const Extended den = 2 - g * h_bend / h1;
            const Extended step = den > 0 ? 2 * g / (h1 * den) : g / h1;
            next = x * std::exp(-std::max<Extended>(-50, std::min<Extended>(50, step)));
        }
        if (!(next > lo && next < hi)) {
            if (!std::isfinite(hi))
                next = lo * 4;
            else if (!(lo > 0))
                next = hi / 4;
            else
                next = hi > 4 * lo ? std::sqrt(lo) * std::sqrt(hi) : lo + (hi - lo) / 2;
        }
        if (std::fabs(next - x) <= 0x1p-63L * x)
            break;
        x = next;
    }
    return {best_x, best_bound};
}

// The nine-digit rounding midpoint between the labels of lo < hi, when
// exactly one lies between them (their labels being neighbours).
bool Single_Midpoint(Extended lo, Extended hi, Extended& midpoint, Label& below, Label& above)
{
    below = Label_Of(lo);
    above = Label_Of(hi);
    if (Same_Label(below, above))
        return false;
    long long next = below.digits + 1;
    int exponent = below.exponent;
    if (next == 1000000000) {
        next = 100000000;
        ++exponent;
    }
    if (next != above.digits || exponent != above.exponent)
        return false;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld5e%d", below.digits, below.exponent - 9);
    midpoint = std::strtold(buf, nullptr);
    return true;
}

// A value just beside the midpoint above `below` (towards `above` or not)
// whose label is the one wanted: the nine digits, then 5 and a one or nines
// (a relative 1e-16 from the midpoint).
Extended Beside_Midpoint(Label below, bool up)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, up ? "%lld50000001e%d" : "%lld49999999e%d", below.digits,
                  below.exponent - 16);
    return std::strtold(buf, nullptr);
}

// The accurate phase for a quantile: Newton's iteration on the accurate
// tail's logarithm from x (until it settles to 2^-62), then the side of the
// one midpoint within a relative 1e-15 of the result, by the accurate tail
// at the midpoint.
Extended Accurate_Quantile(Extended x, Extended bound, Extended log_t, std::int32_t df, bool upper)
{
    if (!(bound < 1e-12L)) {
        for (int i = 0; i < 30; ++i) {
            const Extended L = Accurate_Log_Tail(x, df, upper);
            const Extended slope = (upper ? -1 : 1) * std::exp(Chi_Log_Density_DF(x, df) - L);
            Extended next = x - (L - log_t) / slope;
            if (!(next > 0))
                next = x / 4;
            if (std::fabs(next - x) <= 0x1p-62L * x) {
                x = next;
                break;
            }
            x = next;
        }
        bound = 1e-15L;
    }
    Extended m;
    Label below, above;
    if (!Single_Midpoint(x * (1 - bound), x * (1 + bound), m, below, above))
        return x;
    // T falls with x for the upper tail: T(m) > t puts the root above m.
    const Extended L = Accurate_Log_Tail(m, df, upper);
    const bool root_above = upper ? L > log_t : L < log_t;
    const Extended margin = Min_Relative_Bound * 2;
    if (root_above)
        return x > m * (1 + margin) ? x : Beside_Midpoint(below, true);
    return x < m * (1 - margin) ? x : Beside_Midpoint(below, false);
}

Extended Quantile(Extended p, std::int32_t df, bool upper_quantile)
{
    // The smaller tail's target t = p or 1 - p (exact for p >= 1/2).
    const bool small_p = p <= 0.5L;
    const bool upper = upper_quantile == small_p;
    const Extended t = small_p ? p : 1 - p;
    const Extended log_t = std::log(t);
    const Fast_Root r = Fast_Quantile(log_t, t, df, upper);
    Extended x = r.x;
    if (!upper && !(x > 0 && std::log(x) > Log_Smallest + 1)) {
        // Only one degree of freedom has quantiles this small (the lower
        // quantile is about pi t^2 / 2 there; for df >= 2 it is above 2t):
        // P(1/2, y) = erf(sqrt y) = 2 sqrt(y / pi) (1 - y/3 + ...), so
        // ln x = ln(pi/2) + 2 ln t to a relative y/3 < 1e-4000, apart from
        // the roundings of these few operations.
        if (df == 1) {
            const Extended log_x = std::log(Pi / 2) + 2 * log_t;
            const Extended e = 4 * U * (std::fabs(log_x) + 2);
            if (log_x + e < Log_Smallest)
                throw Calc_Error(Fault::Underflow);
            if (log_x - e >= Log_Smallest) {
                x = std::exp(log_x);
                if (Label_Is_Certain(x, 1.01L * e + 2 * U))
                    return x;
            }
            Count_Fallback();
            // At the edge of the range: the accurate tail at the smallest
            // normal value tells whether the root lies below it.
            if (Accurate_Log_Tail(Smallest, df, false) > log_t)
                throw Calc_Error(Fault::Underflow);
            return Accurate_Quantile(std::max(std::exp(log_x), Smallest), Inf, log_t, df, upper);
        }
    }
    if (Label_Is_Certain(r.x, r.bound) && r.x >= Smallest)
        return r.x;
    Count_Fallback();
    x = Accurate_Quantile(r.x, r.bound, log_t, df, upper);
    if (!(x >= Smallest))
        throw Calc_Error(Fault::Underflow);
    return x;
}

}  // namespace

Extended Chi2_Upper_Probability(Extended x, std::int32_t df)
{
    return Probability(x, df, true, Fault::Q_Too_Small);
}

Extended Chi2_Lower_Probability(Extended x, std::int32_t df)
{
    return Probability(x, df, false, Fault::Lower_Too_Small);
}

Extended Chi2_Interval_Probability(Extended a, Extended b, std::int32_t df)
{
    if (!(b > a))
        return 0;
    const auto fast = [df](Extended x, bool upper) {
        const Fast_Tail f = Fast_Log_Tail(x, df, upper);
        return Log_Bounded{f.log_value, f.error};
    };
    const Log_Bounded r = Interval_From_Tails(a, b, df, fast);
    if (std::isfinite(r.error)) {
        if (r.value + r.error < Log_Smallest)
            throw Calc_Error(Fault::Interval_Too_Small);
        if (r.value - r.error >= Log_Smallest) {
            const Extended v = std::exp(r.value);
            if (Label_Is_Certain(v, 1.01L * r.error + 2 * U))
                return v;
        }
    }
    Count_Fallback();
    const auto accurate = [df](Extended x, bool upper) {
        const Extended L = Accurate_Log_Tail(x, df, upper);
        return Log_Bounded{L, Accurate_Error(L)};
    };
    Log_Bounded s = Interval_From_Tails(a, b, df, accurate);
    // Where the difference cancels (the parts are more than 4 times the
    // result, so that the tails' own errors would cost the result two
    // digits), the density is integrated over the interval itself, which
    // then holds a small part of the mass around it.
    if (s.cancellation > 4 && a > 0)
        s.value = Log_Density_Integral(a, b, df);
    if (!(s.value >= Log_Smallest))
        throw Calc_Error(Fault::Interval_Too_Small);
    return std::exp(s.value);
}

Extended Chi2_Upper_Quantile(Extended p, std::int32_t df) { return Quantile(p, df, true); }

Extended Chi2_Lower_Quantile(Extended p, std::int32_t df) { return Quantile(p, df, false); }

std::uint64_t Engine_Fallback_Count() { return Fallbacks.load(std::memory_order_relaxed); }
