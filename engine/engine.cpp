// Two phases for every answer. The fast phase (gamma_tails.h) gives a tail
// with a bound on its error, or a quantile by a safeguarded Halley iteration
// on the logarithm of the smaller tail with a bound from the residual; the
// label stands when every value its bound allows has the same N digits
// (Label_If_Certain). The bound counts the reading of the typed numbers into
// extended: the fast phase sees the extended value nearest to each. Where it
// leaves one rounding midpoint open, the arbiter (arbiter.h, ball arithmetic
// on the numbers as typed) tells on which side of that midpoint the exact
// answer lies; where it leaves more open, or N is beyond what 64 bits can
// certify, the arbiter gives the label itself.
#include "engine.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "arbiter.h"
#include "calc_error.h"
#include "direct_tail.h"
#include "elementary.h"
#include "engine_stats.h"
#include "gamma_tails.h"
#include "log_gamma.h"
#include "newton_root.h"
#include "typed_number.h"

namespace {

constexpr Extended U = 0x1p-64L;
constexpr Extended Inf = std::numeric_limits<Extended>::infinity();
constexpr Extended Smallest = std::numeric_limits<Extended>::min();
const Extended Log_Smallest = std::log(Smallest);
constexpr Extended Ln2 = 0.693147180559945309417232121458176568L;

// 10^k for 0 <= k <= 27, each exact (5^27 < 2^64).
constexpr std::array<Extended, 28> Exact_Tens = [] {
    std::array<Extended, 28> t{};
    Extended p = 1;
    for (std::size_t k = 0; k < t.size(); ++k, p *= 10)
        t[k] = p;
    return t;
}();

std::atomic<std::uint64_t> Fallbacks{0};
std::atomic<std::uint64_t> Arbiter_Calls{0};
void Count_Fallback() { Fallbacks.fetch_add(1, std::memory_order_relaxed); }
void Count_Arbiter() { Arbiter_Calls.fetch_add(1, std::memory_order_relaxed); }

// The fast phase's bounds are at best a few units of 2^-64: no label of more
// digits than this is worth trying to certify from them.
constexpr int Fast_Digits = 18;

// The label one unit further from zero than `l` (finite).
Label Next_Away(Label l)
{
    int k = static_cast<int>(l.digits.size()) - 1;
    while (k >= 0 && l.digits[static_cast<std::size_t>(k)] == '9')
        l.digits[static_cast<std::size_t>(k--)] = '0';
    if (k >= 0) {
        ++l.digits[static_cast<std::size_t>(k)];
    } else {
        l.digits[0] = '1';
        ++l.exponent;
    }
    return l;
}

// Where the labels of lo and hi are neighbours: the one nearer zero, whose
// Midpoint_Above is the one midpoint between them.
std::optional<Label> Single_Midpoint(Extended lo, Extended hi, int digits)
{
    if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi) || (lo <= 0 && hi >= 0))
        return std::nullopt;
    const Label a = Label_Of_Extended(lo, digits), b = Label_Of_Extended(hi, digits);
    const Label& inner = lo > 0 ? a : b;
    const Label& outer = lo > 0 ? b : a;
    if (inner.kind != Label::Kind::Finite || !(Next_Away(inner) == outer))
        return std::nullopt;
    return inner;
}

// The label on the side of the midpoint above `inner` (the midpoint between
// it and the next label away from zero) that the arbiter's sign of
// (answer - midpoint) gives; an exact tie goes away from zero.
Label Label_By_Side(const Label& inner, int sign)
{
    const bool outer = inner.negative ? sign <= 0 : sign >= 0;
    return outer ? Next_Away(inner) : inner;
}

// An interval of a value v with a relative bound: [v (1 - r), v (1 + r)],
// widened by the rounding of the two products.
struct Range {
    Extended lo, hi;
};
Range Relative_Range(Extended v, Extended r)
{
    const Extended w = r + 2 * U;
    const Extended a = v * (1 - w), b = v * (1 + w);
    return {std::min(a, b), std::max(a, b)};
}
// [L - e, L + e] for a logarithm with absolute bound e, widened by the
// rounding of the two sums.
Range Absolute_Range(Extended L, Extended e)
{
    const Extended lo = L - e, hi = L + e;
    return {lo - 2 * U * std::fabs(lo), hi + 2 * U * std::fabs(hi)};
}

// The range of a direct tail's value v > 0 (direct_tail.h) with the
// reading's relative bound rho: the exact tail lies within d* = 1.01 (A +
// rho v) of v, A = v rel_error (what Relative_Range(v, 1.01 (rel_error +
// rho)) gives, 1.01 for the second order). A is taken as Direct_Tail's s v
// + f (scaled, fixed: no division where v is a complement), the range as
// [v (1 - k) - g, v (1 + k) + g], k = 1.01 s + 1.01 rho + 10 U, g = 1.01 f,
// so that each end is a product and a sum after v. s, f and rho are bounds
// as computed (verify_bounds checks s v + f itself), and k and g round at
// most three times on positive terms, so k v + g >= d* (1 - 3 U) + 10 U
// (1 - 2 U) v >= d* + 6.9 U v for d* <= v; 1 -+ k, the product and the sum
// round by at most 2 U v each (1 -+ k <= 2, the product and the ends below
// 2 v): 6 U v in all, inside that. Ranges whose lower end is below v / 2
// (which leaves d* <= v), and any not finite, are none: no label could be
// certain in them.
std::optional<Range> Direct_Range(const Direct_Tail& t, Extended rho)
{
    const Extended k = 1.01L * t.scaled + (1.01L * rho + 10 * U);
    const Extended g = 1.01L * t.fixed;
    const Range r{t.value * (1 - k) - g, t.value * (1 + k) + g};
    if (!(r.lo >= 0.5L * t.value))
        return std::nullopt;
    return r;
}

// The arbiter's answer, a side or a whole label, counted.
int Side(const auto& call)
{
    Count_Arbiter();
    return call();
}

// x f(x) / T(x) for a tail asked for with Tail_Extra::Slope: the method's,
// or a e^(prefix - ln T) (x f(x) = a e^prefix, gamma_tails.h). Either
// carries a few dozen roundings, far inside the 1.01 of its uses.
Extended Slope_Of(const Fast_Tail& f, Extended a)
{
    return std::isnan(f.slope) ? a * special::Exp(f.log_prefix - f.log_value) : f.slope;
}

// x f(x) / T(x) in Temme's region (a >= 50, a/2 <= y <= 2a, where the
// tails' method needs no prefix) from ln T = L (absolute bound e) and the
// prefix in Stirling's form,
//   prefix = a (log1p(mu) - mu) - ln(2 pi a)/2 - sigma(a),
//   mu = (y - a)/a,  x f = a e^prefix,
// sigma(a) = 1/(12a) - 1/(360a^3) to within the first term left out,
// 1/(1260a^5) (the Stirling series at real a > 0, DLMF 5.11.10: its
// remainder has the sign of that term and is below it): one log1p and one
// logarithm, where the tails' prefix takes ln y and the Stirling sum too.
// Errors (absolute on the prefix): y - a is exact (Sterbenz, a/2 <= y <=
// 2a) and the quotient rounds once, which moves log1p(mu) - mu by at most
// |mu| U |mu| / (1 + mu); log1p Lib_Error of itself, the difference, the
// product by a; 2 pi a two roundings and its logarithm Lib_Error; the
// sums; then e^(prefix - L): e, the difference, the exponential Lib_Error.
// The result's relative error, to first order, times 1.01.
struct Bounded_Slope {
    Extended slope, rel_error;
};

Bounded_Slope Stirling_Slope(Extended x, Extended a, Extended L, Extended e)
{
    const Extended mu = (x / 2 - a) / a;
    if (!(a >= 50 && mu >= -0.5L && mu <= 1))
        return {0, Inf};
    const Extended l1 = std::log1p(mu);
    const Extended m = l1 - mu;
    const Extended main = a * m;
    const Extended l2 = special::Log(special::Two_Pi * a);
    const Extended sigma = 1 / (12 * a) - 1 / (360 * a * a * a);
    const Extended prefix = (main - 0.5L * l2) - sigma;
    const Extended E = prefix - L;
    const Extended error = 1.01L * (a * (U * std::fabs(mu) * std::fabs(mu) / (1 + mu) +
                                         special::Lib_Error * std::fabs(l1) + U * std::fabs(m)) +
                                    U * std::fabs(main) +
                                    0.5L * (special::Lib_Error * std::fabs(l2) + 2 * U) +
                                    1 / (1260 * a * a * a * a * a) + 8 * U * sigma +
                                    U * (std::fabs(main - 0.5L * l2) + std::fabs(prefix)) + e +
                                    U * std::fabs(E) + special::Lib_Error);
    return {a * special::Exp(E), error};
}

// What the reading of x into extended may move ln T by: the extended x is
// within a relative 2^-64 of the typed one, so ln T moves by at most
// |d ln T / d ln x| 2^-64 = (x f(x) / T) 2^-64 to first order; 1.01 covers the
// change of that slope over the distance, which is small when
// (|a - 1| + x/2 + x f / T) 2^-64 < 0.005 (the slope's relative derivative in
// ln x). Elsewhere no bound is given. r is x f(x) / T(x) as computed: its
// error (a few dozen roundings, or below 1e-6 relative from Stirling_Slope)
// is inside the 1.01 too, or a bound above it.
Extended Reading_Error(const Typed_Number& x, Extended r, Extended a)
{
    if (x.exact_in_extended)
        return 0;
    if (!((std::fabs(a - 1) + x.value / 2 + r) * U < 0.005L))
        return Inf;
    return 1.01L * r * U;
}

// ------------------------------------------------------------ probabilities

// Decide past an uncertain fast range (or none): a single midpoint inside
// the range asked of the arbiter as a side, else the whole label.
template <class Sign_At, class Whole>
Label Decide_Uncertain(std::optional<Range> range, int digits, const Sign_At& sign_at,
                       const Whole& whole)
{
    Count_Fallback();
    if (range && digits <= Fast_Digits)
        if (const std::optional<Label> inner = Single_Midpoint(range->lo, range->hi, digits))
            return Label_By_Side(*inner, Side([&] { return sign_at(Midpoint_Above(*inner)); }));
    Count_Arbiter();
    return whole();
}

// A label decided from the fast range, or by the arbiter, written into
// `label` (in place where the range decides it): `sign(m)` gives the side
// of the answer against an exact midpoint m, `whole()` the whole label.
// True when the label is that of every real in the range (so of the value
// it was built around too).
template <class Sign_At, class Whole>
bool Decide(std::optional<Range> range, int digits, const Sign_At& sign_at, const Whole& whole,
            Label& label)
{
    if (range && digits <= Fast_Digits && Label_If_Certain(range->lo, range->hi, digits, label))
        return true;
    label = Decide_Uncertain(range, digits, sign_at, whole);
    return false;
}

Fault Too_Small_Fault(Form form)
{
    switch (form) {
    case Form::Upper_Tail:
        return Fault::Q_Too_Small;
    case Form::Lower_Tail:
        return Fault::Lower_Too_Small;
    default:
        return Fault::Interval_Too_Small;
    }
}

const Exact_Number& Exact_Smallest()
{
    static const Exact_Number e = Exact_Of_Extended(Smallest);
    return e;
}

// The answer's label and value written into `out`.
void Put(Answer& out, Label&& l, Extended v, bool own = false)
{
    out.labels.push_back(std::move(l));
    out.values.push_back(v);
    out.value_has_label = own;
}

Answer One(Label&& l, Extended v, bool own = false)
{
    Answer a;
    Put(a, std::move(l), v, own);
    return a;
}

Answer Fault_Answer(Fault f)
{
    Answer a;
    a.fault = f;
    return a;
}

// The exact decimal of a typed number, made here when it was left pending.
Exact_Number Exact(const Typed_Number& t)
{
    return t.exact_pending ? Exact_Of_Extended(t.value) : t.exact;
}

bool Is_Negative(const Typed_Number& t)
{
    return t.exact_pending ? t.value < 0 : t.exact.numerator.front() == '-';
}

bool Is_Zero(const Typed_Number& t)
{
    return t.exact_pending ? t.value == 0 : t.exact.numerator == "0";
}

// The order of two nonnegative decimal integers without leading zeros.
int Compare_Integers(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a < b ? -1 : (a > b ? 1 : 0);
}

// 2^64 / 10^(N+6) for N = 1..21 digits: a slope r up to it moves ln T by
// at most 10^-6 of a label's step in its reading (r 2^-64 <= 10^-(N+6)).
constexpr auto Cheap_Reach = [] {
    std::array<Extended, 22> t{};
    for (std::size_t n = 1; n < t.size(); ++n)
        t[n] = 0x1p64L / Exact_Tens[n + 6];
    return t;
}();

// The tail itself where it is cheaper (direct_tail.h): its relative
// bound and the reading's (relative on ln T to first order, so on T;
// 1.01 covers the second order). Its range lies within the normal
// numbers, so no fault is possible.
// The reading's slope x f / T from its bounds of no cost (argued in
// Tail's logarithmic path) where they are fine enough, as there; for the
// upper tail at a = 1/2 (df 1), Q = erfc(r), r = sqrt(y), and A&S 7.1.13, erfc(r) >
// (2/sqrt(pi)) e^-y / (r + sqrt(y + 2)), give x f / Q < r (r + sqrt(y +
// 2)) / 2 <= y + 1/2 (x f = sqrt(y) e^-y / sqrt(pi); r sqrt(y + 2) <= y
// + 1).
// Its value and label written into `out` (empty on entry) where it
// applies, the label where certain, with `range` its range. Apart from
// Tail, whose many values would otherwise push these out of the x87's
// registers into memory, a slow round trip for extended values; the slope
// is asked for only where the reading's cheap bound does not do.
enum class Direct { None, Certain, Uncertain };
[[gnu::noinline]] Direct Direct_Tail_Label(const Question& q, bool upper, Answer& out, Range& range)
{
    const Typed_Number& x = q.a;
    if (q.log_result || !q.df.exact_in_extended)
        return Direct::None;
    const int df = gamma_detail::Small_Whole(q.df.value);
    if (df <= 0)
        return Direct::None;
    Direct_Tail d;
    Extended reading = 0;
    if (x.exact_in_extended) {
        d = Fast_Direct_Tail_Whole<false>(x.value, df, upper);
    } else {
        const Extended a = q.df.value / 2;
        const Extended r_max = upper ? (df >= 2 ? x.value / 2 : x.value / 2 + 0.5L) : a;
        if (q.digits < static_cast<int>(Cheap_Reach.size()) &&
            r_max <= Cheap_Reach[static_cast<std::size_t>(q.digits)]) {
            // Reading_Error's bound: its condition holds, as a < 32 and
            // r_max <= x/2 + 1/2 with x <= 2000 (or there is no direct tail).
            reading = 1.01L * U * r_max;
            d = Fast_Direct_Tail_Whole<false>(x.value, df, upper);
        } else {
            d = Fast_Direct_Tail_Whole<true>(x.value, df, upper);
            reading = Reading_Error(x, d.slope, a);
        }
    }
    const std::optional<Range> in = Direct_Range(d, reading);
    if (!in || !(in->lo >= Smallest))
        return Direct::None;
    range = *in;
    out.values.push_back(d.value);
    Label& label = out.labels.emplace_back();
    out.value_has_label =
        q.digits <= Fast_Digits && Label_If_Certain(range.lo, range.hi, q.digits, label);
    return out.value_has_label ? Direct::Certain : Direct::Uncertain;
}

[[gnu::always_inline]] inline Answer Tail(const Question& q)
{
    // One answer object, returned by name on every path (so not copied).
    Answer out;
    const bool upper = q.form == Form::Upper_Tail;
    const Typed_Number& x = q.a;
    // x read as a positive extended value is positive as typed.
    if (!(x.value > 0) && (Is_Negative(x) || Is_Zero(x))) {
        const bool one = upper;  // T(x) is 1 or 0 for x <= 0
        if (!q.log_result)
            Put(out, Label_Of_Extended(one ? 1 : 0, q.digits), one ? 1 : 0);
        else if (one)
            Put(out, Label{}, 0);
        else
            Put(out, Label{Label::Kind::Infinity, true, "", 0}, -Inf);
        return out;
    }
    const auto arbiter_sign = [&](const Exact_Number& m) {
        return Arbiter_Tail_Sign(Exact(x), Exact(q.df), upper, m, q.log_result);
    };
    const auto arbiter_label = [&] {
        return Arbiter_Tail_Label(Exact(x), Exact(q.df), upper, q.log_result, q.digits);
    };
    // The tail itself where it is cheaper (Direct_Tail_Label).
    {
        Range range{};
        switch (Direct_Tail_Label(q, upper, out, range)) {
        case Direct::Certain:
            return out;
        case Direct::Uncertain:
            out.labels[0] = Decide_Uncertain(range, q.digits, arbiter_sign, arbiter_label);
            return out;
        case Direct::None:
            break;
        }
    }
    // A positive x below the extended range reads as 0: the arbiter alone.
    std::optional<Range> range;
    Extended L = 0, e = Inf;
    if (q.df.exact_in_extended && x.value > 0) {
        const Extended a = q.df.value / 2;
        // The reading's error needs x f(x) / T(x), which costs the prefix's
        // logarithms and an exponential more. Both tails' slopes have bounds
        // of no cost: with y = x/2, x f(x) = y^a e^-y / Gamma(a), and
        //   Gamma(a, y) = int_y^inf t^(a-1) e^-t dt >= y^(a-1) e^-y for a >= 1
        //     (t^(a-1) >= y^(a-1) there), so x f / Q <= y;
        //   gamma(a, y) = int_0^y t^(a-1) e^-t dt >= e^-y y^a / a (e^-t >= e^-y
        //     there), so x f / P <= a.
        // Where that bound's reading error is below 10^-6 of a label's step
        // (r 2^-64 <= 10^-(N+6), N the digits), it stands in for the slope;
        // the bound is then wider by at most that, which leaves the label
        // certain but for values within it of a midpoint (those go to the
        // arbiter as before). Not for ln T, whose steps are absolute.
        const Extended r_max = upper ? (a >= 1 ? x.value / 2 : Inf) : a;
        const bool cheap = !x.exact_in_extended && !q.log_result &&
                           q.digits < static_cast<int>(Cheap_Reach.size()) &&
                           r_max <= Cheap_Reach[static_cast<std::size_t>(q.digits)];
        // In Temme's region the slope the expansion gives, else from
        // Stirling's form (Stirling_Slope), either where within 1e-6
        // relative, inside Reading_Error's 1.01.
        const bool stirling = !x.exact_in_extended && !cheap && a >= 50 && x.value >= a &&
                              x.value <= 4 * a;
        const Tail_Extra extra =
            x.exact_in_extended || cheap || stirling ? Tail_Extra::None : Tail_Extra::Slope;
        // The tail itself where the fast phase gives it (Temme's expansion,
        // the complements: no logarithm and no exponential back), its
        // reading as above from the same slopes; its range is within the
        // normal numbers, so no fault is possible. Else its logarithm, from
        // the same call.
        const bool value = !q.log_result && extra == Tail_Extra::None;
        Fast_Tail f = Fast_Log_Tail(x.value, q.df.value, upper, value ? Tail_Extra::Value : extra);
        if (!std::isnan(f.value)) {
            if (!stirling || !std::isnan(f.slope)) {
                const Extended r = cheap ? r_max : stirling ? f.slope : 0;
                const Range range =
                    Relative_Range(f.value, 1.01L * (f.value_error + Reading_Error(x, r, a)));
                if (range.lo >= Smallest) {
                    out.value_has_label = Decide(range, q.digits, arbiter_sign, arbiter_label,
                                                 out.labels.emplace_back());
                    out.values.push_back(f.value);
                    return out;
                }
            }
            f = Fast_Log_Tail(x.value, q.df.value, upper, extra);
        }
        L = f.log_value;
        if (std::isfinite(f.error)) {
            Extended r = 0;
            if (cheap) {
                r = r_max;
            } else if (stirling && !std::isnan(f.slope)) {
                r = f.slope;  // Temme's expansion's own (gamma_tails.h)
            } else if (stirling) {
                const Bounded_Slope b = Stirling_Slope(x.value, a, f.log_value, f.error);
                r = b.rel_error <= 1e-6L
                        ? b.slope
                        : Slope_Of(Fast_Log_Tail(x.value, q.df.value, upper, Tail_Extra::Slope), a);
            } else if (!x.exact_in_extended) {
                r = Slope_Of(f, a);
            }
            e = f.error + Reading_Error(x, r, a);
        }
    }
    if (!q.log_result) {
        if (L + e < Log_Smallest) {
            out.fault = Too_Small_Fault(q.form);
            return out;
        }
        if (!(L - e >= Log_Smallest)) {
            if (Side([&] {
                    return Arbiter_Tail_Sign(Exact(x), Exact(q.df), upper, Exact_Smallest());
                }) < 0) {
                out.fault = Too_Small_Fault(q.form);
                return out;
            }
        }
    }
    Extended T = 0;  // e^L where the range is of the tail itself
    if (std::isfinite(e)) {
        if (q.log_result) {
            range = Absolute_Range(L, e);
        } else if (L - e >= Log_Smallest) {
            // exp rounds once more; the logarithm's error is relative to first
            // order, 1.01 covers the second.
            T = special::Exp(L);
            range = Relative_Range(T, 1.01L * e + 2 * U);
        }
    }
    Label& label = out.labels.emplace_back();
    out.value_has_label = Decide(range, q.digits, arbiter_sign, arbiter_label, label);
    out.values.push_back(range ? (q.log_result ? L : T) : Extended_Of_Label(label));
    return out;
}

// ln(e^L1 - e^L2) for L1 > L2 with the errors e1, e2 of the two logarithms.
struct Log_Bounded {
    Extended value, error;
};

Log_Bounded Log_Difference(Extended L1, Extended e1, Extended L2, Extended e2)
{
    const Extended w = special::Exp(L2 - L1);
    if (!(w < 1))
        return {-Inf, Inf};
    const Extended v = L1 + std::log1p(-w);
    return {v, e1 + (e1 + e2 + 2 * U) * w / (1 - w) + U * (std::fabs(v) + std::fabs(L1) + 2)};
}

// ln(1 - e^L1 - e^L2), both tails below about 0.6.
Log_Bounded Log_Middle(Extended L1, Extended e1, Extended L2, Extended e2)
{
    const Extended t1 = special::Exp(L1), t2 = special::Exp(L2);
    const Extended r = (1 - t1) - t2;
    if (!(r > 0))
        return {-Inf, Inf};
    const Extended abs_error = t1 * (e1 + 2 * U) + t2 * (e2 + 2 * U) + 3 * U;
    const Extended v = special::Log(r);
    return {v, abs_error / r + U * (std::fabs(v) + 1)};
}

// ln P(a < X <= b) from the fast tails: differences of the smaller tails
// (upper ones above the mean df, lower ones below it), or one minus both;
// with `density`, the tails' prefixes at a and b too (for the readings'
// errors: x f(x) = (df/2) e^prefix).
Log_Bounded Fast_Interval(Extended a, Extended b, Extended df, Extended& log_prefix_a,
                          Extended& log_prefix_b, bool density)
{
    const auto tail = [df, density](Extended x, bool upper, Extended& log_prefix) {
        const Fast_Tail f = Fast_Log_Tail(x, df, upper,
                                          density ? Tail_Extra::Prefix : Tail_Extra::None);
        log_prefix = f.log_prefix;
        return Log_Bounded{f.log_value, f.error};
    };
    log_prefix_a = -Inf;
    if (a >= df) {
        const Log_Bounded qa = tail(a, true, log_prefix_a), qb = tail(b, true, log_prefix_b);
        return Log_Difference(qa.value, qa.error, qb.value, qb.error);
    }
    if (b <= df) {
        const Log_Bounded pb = tail(b, false, log_prefix_b);
        if (!(a > 0))
            return pb;
        const Log_Bounded pa = tail(a, false, log_prefix_a);
        return Log_Difference(pb.value, pb.error, pa.value, pa.error);
    }
    const Log_Bounded qb = tail(b, true, log_prefix_b);
    if (!(a > 0))
        return {std::log1p(-special::Exp(qb.value)), 2 * (qb.error + 2 * U)};
    const Log_Bounded pa = tail(a, false, log_prefix_a);
    return Log_Middle(pa.value, pa.error, qb.value, qb.error);
}

Answer Interval(const Question& q)
{
    if (!(q.a.value <= q.b.value))
        return Fault_Answer(Fault::Invalid_Op);
    if (q.a.value == q.b.value && q.a.exact_in_extended && q.b.exact_in_extended)
        return q.log_result ? One(Label{Label::Kind::Infinity, true, "", 0}, -Inf)
                            : One(Label{}, 0);
    Extended L = 0, e = Inf;
    if (q.df.exact_in_extended && q.b.value > 0 && q.a.value < q.b.value) {
        const Extended a = std::max<Extended>(q.a.value, 0);
        Extended log_prefix_a = -Inf, log_prefix_b = -Inf;
        const Log_Bounded r = Fast_Interval(a, q.b.value, q.df.value, log_prefix_a, log_prefix_b,
                                            !q.a.exact_in_extended || !q.b.exact_in_extended);
        L = r.value;
        e = r.error;
        if (std::isfinite(e) && a > 0)
            e += q.a.exact_in_extended
                     ? 0
                     : Reading_Error(q.a, q.df.value / 2 * special::Exp(log_prefix_a - L),
                                     q.df.value / 2);
        if (std::isfinite(e))
            e += q.b.exact_in_extended
                     ? 0
                     : Reading_Error(q.b, q.df.value / 2 * special::Exp(log_prefix_b - L),
                                     q.df.value / 2);
    }
    if (!q.log_result) {
        if (L + e < Log_Smallest)
            return Fault_Answer(Fault::Interval_Too_Small);
        if (!(L - e >= Log_Smallest)) {
            if (Side([&] {
                    return Arbiter_Interval_Sign(Exact(q.a), Exact(q.b), Exact(q.df),
                                                 Exact_Smallest());
                }) < 0)
                return Fault_Answer(Fault::Interval_Too_Small);
        }
    }
    std::optional<Range> range;
    if (std::isfinite(e)) {
        if (q.log_result)
            range = Absolute_Range(L, e);
        else if (L - e >= Log_Smallest)
            range = Relative_Range(special::Exp(L), 1.01L * e + 2 * U);
    }
    Label l;
    Decide(
        range, q.digits,
        [&](const Exact_Number& m) {
            return Arbiter_Interval_Sign(Exact(q.a), Exact(q.b), Exact(q.df), m, q.log_result);
        },
        [&] {
            return Arbiter_Interval_Label(Exact(q.a), Exact(q.b), Exact(q.df), q.log_result,
                                          q.digits);
        },
        l);
    const Extended v = range ? (q.log_result ? L : special::Exp(L)) : Extended_Of_Label(l);
    return One(std::move(l), v);
}

// ------------------------------------------------------------ the density

// No bound of the fast phase's density is kept: the arbiter gives its label
// (the fast value is for pictures). At x = 0 the limit: infinite for df < 2,
// 1/2 for df = 2, 0 above.
Answer Density(const Question& q)
{
    const Typed_Number& x = q.a;
    if (Is_Negative(x))
        return Fault_Answer(Fault::Invalid_Value);
    if (Is_Zero(x)) {
        const bool two = q.df.exact_in_extended && q.df.value == 2;
        // A df read as 2 but not exactly 2 lies within 2^-63 of it: its side
        // of 2 from the exact ratio (numerator against twice the denominator).
        const bool below = q.df.value < 2 ||
                           (q.df.value == 2 && !two &&
                            Compare_Integers(Exact(q.df).numerator,
                                             Exact_Half(Exact(q.df)).denominator) < 0);
        if (!two) {
            if (below)
                return One(Label{Label::Kind::Infinity, false, "", 0}, Inf);
            return q.log_result ? One(Label{Label::Kind::Infinity, true, "", 0}, -Inf)
                                : One(Label{}, 0);
        }
    }
    Count_Fallback();
    Extended log_estimate = std::numeric_limits<Extended>::quiet_NaN();
    if (x.value > 0 && q.df.value > 0)
        log_estimate = Fast_Log_Tail(x.value, q.df.value, true).log_density;
    // Below the extended range the density is an error, as a tail there is
    // (with --log its logarithm is the answer). The fast value (no bound)
    // only says where to look: where it is not clearly inside the range,
    // ln f to 20 digits (within 1e-19 of itself, one rounding to extended
    // besides) decides unless it lies within 1e-17 of ln(smallest); there
    // the label itself does, as for quantiles.
    const bool near_bottom = !q.log_result && !(log_estimate > Log_Smallest + 1);
    if (near_bottom) {
        Count_Arbiter();
        const Label log_f = Arbiter_Density_Label(Exact(x), Exact(q.df), true, 20);
        if (Extended_Of_Label(log_f) < Log_Smallest * (1 + 1e-17L))
            return Fault_Answer(Fault::Density_Too_Small);
    }
    Count_Arbiter();
    Label l = Arbiter_Density_Label(Exact(x), Exact(q.df), q.log_result, q.digits);
    if (near_bottom && !(Extended_Of_Label(l) >= Smallest))
        return Fault_Answer(Fault::Density_Too_Small);
    Extended v = Extended_Of_Label(l);
    if (x.value > 0 && q.df.value > 0)
        v = q.log_result ? log_estimate : special::Exp(log_estimate);
    return One(std::move(l), v);
}

// ------------------------------------------------------------ quantiles

// Newton's step and its bound (newton_root.h), here where the iteration
// inlines it (its eight extended arguments would go through memory).
inline Fast_Root Newton_Root_Here(Extended x, Extended g, Extended slope, Extended bend,
                                  Extended dist, Extended e, Extended slope_error, Extended a)
{
    const Extended s_err = slope_error + 2 * U;
    const Extended abs_slope = std::fabs(slope);
    const Extended bend_x = std::fabs(bend) +
                            (s_err + 8 * U) * (std::fabs(a - 1) / x + 0.5L + abs_slope);
    const Extended below = x - dist;
    const Extended den = 1 - 1.006L * dist * abs_slope * (1 + s_err);
    if (!(below > 0) || !(den > 0) || !(s_err < 1e-6L))
        return {x, Inf};
    const Extended B = (bend_x + dist * std::fabs(a - 1) / (below * below)) / den;
    if (!(B * dist <= 0.005L))
        return {x, Inf};
    const Extended step = g / slope;
    const Extended xn = x - step;
    const Extended delta = e + U * std::fabs(g);
    const Extended error = 1.01L * ((delta + s_err * (std::fabs(g) + delta)) / abs_slope +
                                    0.51L * B * dist * dist) +
                           U * (std::fabs(step) + std::fabs(xn));
    if (!(xn > 0) || !std::isfinite(error))
        return {x, Inf};
    return {xn, error / xn};
}

}  // namespace

Fast_Root Newton_Root(Extended x, Extended g, Extended slope, Extended bend, Extended dist,
                      Extended e, Extended slope_error, Extended a)
{
    return Newton_Root_Here(x, g, slope, bend, dist, e, slope_error, a);
}

namespace {

// ln Gamma(a) for the start only (a rough Stirling sum after shifting a past
// 10; a start needs no bound).
Extended Start_Log_Gamma(Extended a)
{
    // Gamma(a) = Gamma(a + k) / (a (a + 1) ... (a + k - 1)): the product's
    // one logarithm (at most ten factors below 11, no overflow).
    Extended product = 1;
    while (a < 10) {
        product *= a;
        a += 1;
    }
    return (a - 0.5L) * special::Log(a) - special::Log(product) - a +
           0.918938533204672741780329736406L + 1 / (12 * a) - 1 / (360 * a * a * a);
}

// The normal upper quantile z for ln t, t <= 1/2, as a function of w =
// sqrt(-2 ln t): rational functions of degree (5, 5) on three pieces of w,
// fitted by make_normal_quantile_start.py (beside this file), within about
// 5e-12 of z (relative, or absolute near z = 0) for t down to 1e-14 and 5e-9
// below, to the bottom of the extended range (w = 151); beyond it A&S
// 26.2.23 (|error| < 4.5e-4). Only a start: the iterations bound their roots.
struct Normal_Piece {
    Extended p[6], q[6];
};
constexpr Normal_Piece Normal_Pieces[3] = {
    // w in [1.17741, 2.28]: largest error 4.77e-12
    {{-3.6867669712412455737L, -33.3872075601546536343L, -33.4820896216840981195L,
      26.1842741389761698281L, 21.3733363114366675702L, 2.47430426186740875821L},
     {1.0L, 14.7267944469286328145L, 36.2328297961243795211L, 21.5036717275579688541L,
      2.47100131350891605425L, 0.00006854116113408625731L}},
    // w in [2.28, 8.0]: largest error 4.28e-12
    {{-3.18922381562542664426L, -8.3489222067684656054L, 1.97944609402428844261L,
      4.81430826752185671784L, 1.17881859013796085529L, 0.0670624234157862047417L},
     {1.0L, 5.56782978324281065462L, 5.12882153557571537551L, 1.18077263005389020416L,
      0.0670355903051648653205L, 2.68422148360126691606e-7L}},
    // w in [8.0, 151.0]: largest error 4.45e-9
    {{-2.26073102016634706593L, 0.252302692498698118898L, 1.18318663657802112171L,
      0.216035928920470281668L, 0.00808523214423890689889L, 0.0000586675215683033581652L},
     {1.0L, 1.22337992421037514191L, 0.216438394648010072848L, 0.00808541137014528856979L,
      0.0000586672957200551603047L, 1.88991357263514072799e-13L}},
};

Extended Normal_Upper_Quantile(Extended log_t)
{
    const Extended w = std::sqrt(-2 * log_t);
    if (!(w <= 151))
        return w - (2.515517L + w * (0.802853L + w * 0.010328L)) /
                       (1 + w * (1.432788L + w * (0.189269L + w * 0.001308L)));
    const Normal_Piece& c = Normal_Pieces[w < 2.28L ? 0 : w < 8 ? 1 : 2];
    const Extended num = c.p[0] +
                         w * (c.p[1] + w * (c.p[2] + w * (c.p[3] + w * (c.p[4] + w * c.p[5]))));
    const Extended den = c.q[0] +
                         w * (c.q[1] + w * (c.q[2] + w * (c.q[3] + w * (c.q[4] + w * c.q[5]))));
    return num / den;
}

// c0 + c1 t + ... + c(N-1) t^(N-1) in doubles by Estrin's scheme (pairs,
// then pairs of pairs in t^2, ...): a shorter chain of dependent operations
// than Horner's, for the start's series, which need no more than a double.
template <std::size_t N>
std::array<double, (N + 1) / 2> Estrin_Pairs(const std::array<double, N>& c, double t)
{
    std::array<double, (N + 1) / 2> out{};
    for (std::size_t i = 0; i < N / 2; ++i)
        out[i] = c[2 * i] + c[2 * i + 1] * t;
    if constexpr (N % 2 != 0)
        out[N / 2] = c[N - 1];
    return out;
}

template <std::size_t N>
double Estrin(const std::array<double, N>& c, double t)
{
    if constexpr (N == 1)
        return c[0];
    else
        return Estrin(Estrin_Pairs(c, t), t * t);
}

// Large a: Temme's asymptotic inversion of Q(a, y) = q (N. M. Temme,
// Asymptotic inversion of incomplete gamma functions, Math. Comp. 58, 1992,
// 755-764). With lambda = y / a and eta^2 / 2 = lambda - 1 - ln lambda
// (eta of lambda - 1's sign), the root's eta is
//   eta = eta0 + e1(eta0)/a + e2(eta0)/a^2 + e3(eta0)/a^3 + O(a^-4),
// eta0 = z / sqrt(a) for the normal upper quantile z of q, and e1, e2, e3
// by their Maclaurin series in eta0: Temme's, e1 = ln(eta/(lambda - 1))/eta
// taken further (to eta^12) from the series of lambda - 1. That series
// (DLMF 8.12.13; to eta^8 DLMF 8.12.14's coefficients, the rest from the
// defining equation) then gives x, to eta^14. On |eta0| <= 0.8 (where
// lambda lies in about [0.5, 2], Temme's region of the tails) the start
// is within about 4e-9 relative at a = 50 and 2e-11 at a = 500
// (engine/check_inversion_start.py, which compares the series and the
// start with mpmath): close enough that one evaluation of the tail and
// Newton's step from it (Newton_Root) settle the root. NaN outside |eta0|
// <= 0.8. Only a start: no bound is taken from it. The coefficients:
constexpr std::array<double, 13> Inversion_E1 = {-1.0 / 3,
                                                 1.0 / 36,
                                                 1.0 / 1620,
                                                 -7.0 / 6480,
                                                 5.0 / 18144,
                                                 -11.0 / 382725,
                                                 -101.0 / 16329600,
                                                 37.0 / 9797760,
                                                 -454973.0 / 498845952000,
                                                 1231.0 / 15913705500,
                                                 2745493.0 / 84737299046400,
                                                 -2152217.0 / 127673385840000,
                                                 119937661.0 / 30505427656704000};
constexpr std::array<double, 6> Inversion_E2 = {-7.0 / 405,      -7.0 / 2592,
                                                533.0 / 204120,  -1579.0 / 2099520,
                                                109.0 / 1749600, 10217.0 / 251942400};
constexpr std::array<double, 5> Inversion_E3 = {449.0 / 102060, -63149.0 / 20995200,
                                                29233.0 / 36741600, 346793.0 / 5290790400,
                                                -18442139.0 / 130947062400};
// (lambda - 1)/eta.
constexpr std::array<double, 14> Inversion_Mu = {1.0,
                                                 1.0 / 3,
                                                 1.0 / 36,
                                                 -1.0 / 270,
                                                 1.0 / 4320,
                                                 1.0 / 17010,
                                                 -139.0 / 5443200,
                                                 1.0 / 204120,
                                                 -571.0 / 2351462400,
                                                 -281.0 / 1515591000,
                                                 163879.0 / 2172751257600,
                                                 -5221.0 / 354648294000,
                                                 5246819.0 / 10168475885568000,
                                                 5459.0 / 7447614174000};

Extended Inversion_Start(Extended z, Extended a)
{
    const double eta0 = static_cast<double>(z / std::sqrt(a));
    if (!(std::fabs(eta0) <= 0.8))
        return std::numeric_limits<Extended>::quiet_NaN();
    const double inv_a = static_cast<double>(1 / a);  // 0 beyond the doubles
    const double eta = eta0 + inv_a * (Estrin(Inversion_E1, eta0) +
                                       inv_a * (Estrin(Inversion_E2, eta0) +
                                                inv_a * Estrin(Inversion_E3, eta0)));
    const double mu = eta * Estrin(Inversion_Mu, eta);
    return 2 * a * (1 + static_cast<Extended>(mu));
}

// A start x, or where it may lie outside the range (x = 0) its logarithm.
struct Start {
    Extended log_x, x;
};

// A closed-form start for the x with the tail on `upper`'s side equal to t
// (t <= 1/2): Wilson and Hilferty's cube (A&S 26.4.17) in the middle; for the
// lower tail below it, where P(a, y) ~ y^a / Gamma(a + 1), y = (t Gamma(a+1))^(1/a)
// (its logarithm, as the value may be far below the range); for the upper
// tail of few degrees of freedom far out, where Q(a, y) ~ y^(a-1) e^-y / Gamma(a),
// y = -ln t + (a - 1) ln y - ln Gamma(a) by a few substitutions.
Start Log_Start(Extended log_t, Extended df, bool upper, bool even_sum)
{
    const Extended a = df / 2;
    const Extended z = Normal_Upper_Quantile(log_t);
    if (a >= 50) {
        // q = Q(a, y) is t for the upper tail, 1 - t for the lower one,
        // whose normal quantile is -z.
        const Extended x = Inversion_Start(upper ? z : -z, a);
        if (x > 0)
            return {0, x};
    }
    const Extended c = 2.0L / (9.0L * df);
    const Extended cube = 1 - c + (upper ? z : -z) * std::sqrt(c);
    const Extended wh = cube > 0 ? df * cube * cube * cube : 0;
    if (!upper) {
        if (cube > 0.2L)
            return {0, wh};
        return {(log_t + Start_Log_Gamma(a + 1)) / a + Ln2, 0};
    }
    if (df >= 10 && -log_t > (even_sum ? 4 * a : 0.5L * a) + 4) {
        // Far out the cube loses its digits (a tenth or more at df 10 to
        // 100 and p near 1e-300); there Legendre's continued fraction cut
        // after its first term, Q(a, y) ~ y^a e^-y / (Gamma(a) (y + 1 - a))
        // (Numerical Recipes, 3rd ed., 6.2), is close, and two steps of
        // Newton's method on its logarithm from the cube (or 2a) are a
        // start the series step takes in one. For even df up to 40, whose
        // finite sums cost less than these logarithms, only further out.
        const Extended log_gamma = Start_Log_Gamma(a);
        Extended y = std::max(wh / 2, 2 * a);
        for (int i = 0; i < 2 && y + 1 - a > 0; ++i) {
            const Extended F = a * special::Log(y) - y - log_gamma - special::Log(y + 1 - a) -
                               log_t;
            const Extended dF = a / y - 1 - 1 / (y + 1 - a);
            y -= F / dF;
        }
        if (y > a && std::isfinite(y))
            return {0, 2 * y};
    }
    if (df < 10 && -log_t > 4 * a + 4) {
        const Extended log_gamma = Start_Log_Gamma(a);
        Extended y = -log_t;
        for (int i = 0; i < 4; ++i)
            y = -log_t + (a - 1) * special::Log(y) - log_gamma;
        if (y > a)
            return {0, 2 * y};
    }
    const Extended x = wh > 0 ? wh : 2 * a;
    return {0, x};
}

// For even df up to 40, a = n whole, the upper tail is Q = e^-y s(y), s(y)
// = sum_{k<n} y^k / k! (A&S 6.5.13): a step of Halley's method in doubles
// on F(y) = ln Q(y) - ln t from y, with F' = -u/s, u = y^(n-1) / (n-1)!
// (s' = s - u), and F''/F' = (n-1)/y - 1 + u/s; Fast_Quantile takes two
// from the start. The error falls as its cube a step, from the cube's 1e-3
// or so to about 1e-9 after the first, and after the second to what the
// doubles carry: close enough that the first evaluation of the tail and
// Newton's step from it (Newton_Root) settle the root, where the start
// alone needed two. A proposal only: the bound comes from the iteration.
struct Even_Sum {
    double u, s;  // y^(n-1) / (n-1)! and s(y)
};

Even_Sum Even_Sum_At(double y, int n)
{
    double u = 1, s = 1;
    for (int k = 1; k < n; ++k) {
        u *= y / k;
        s += u;
    }
    return {u, s};
}

double Even_Upper_Halley(double y, int n, double log_t)
{
    const auto [u, s] = Even_Sum_At(y, n);
    const double F = std::log(s) - y - log_t;
    const double ratio = u / s;
    const double bend = (n - 1) / y - 1 + ratio;
    return y + F / (ratio * (1 - F * bend / 2));
}

// The same for the lower tail, P = 1 - e^-y s(y), where t >= 1e-4 (so that
// 1 - Q in doubles keeps a relative 1e-12): F(y) = ln P - ln t, F' = g = u
// e^-y / P, F''/F' = (n-1)/y - 1 - g.
double Even_Lower_Halley(double y, int n, double log_t)
{
    const auto [u, s] = Even_Sum_At(y, n);
    const double e = std::exp(-y);
    const double P = 1 - e * s;
    const double F = std::log(P) - log_t;
    const double g = u * e / P;
    const double bend = (n - 1) / y - 1 - g;
    return y - F / (g * (1 - F * bend / 2));
}

// One degree of freedom: Q(x) = erfc(w) and P(x) = erf(w) with w =
// sqrt(x/2), so the quantile is 2 w^2 for the w where that function is t.
// The start w from the normal quantile (upper: erfc(w) = 2 Phi-bar(w sqrt 2);
// lower: erf(w) = 1 - 2 Phi-bar(w sqrt 2), so Phi-bar is (1 - t)/2; within
// 5e-9 relative, Normal_Upper_Quantile), or for a lower t < 1/10 from erf's
// inverse series, w = sqrt(pi)/2 (t + pi t^3/12 + 7 pi^2 t^5/480) (within
// 1e-7), then one step of Halley's method on F(w) = erfc(w) - t or erf(w) -
// t, F' = -+(2/sqrt(pi)) e^-w^2, F''/F' = -2w: w - u / (1 + w u), u = F/F'.
// The error falls as its cube, to far below 1e-18 of x, so the first
// evaluation of the iteration usually certifies. NaN where t is outside
// the normal range of erfc's values (the caller then starts as for any
// df). A proposal only: the bound comes from the iteration's residual.
Extended One_Df_Start(Extended log_t, Extended t, bool upper)
{
    if (!(log_t >= -11000) || !(log_t <= -Ln2))
        return std::numeric_limits<Extended>::quiet_NaN();
    if (!(t > 0))
        t = special::Exp(log_t);
    constexpr Extended Sqrt_Half = 0.707106781186547524400844362104849039L;
    Extended w;
    if (upper) {
        w = Normal_Upper_Quantile(log_t - Ln2) * Sqrt_Half;
    } else if (t >= 0.1L) {
        w = Normal_Upper_Quantile(std::log1p(-t) - Ln2) * Sqrt_Half;
    } else {
        const Extended t2 = t * t;
        w = 0.886226925452758013649083741671L * t *
            (1 + t2 * (0.261799387799149436538553615273L + t2 * 0.143931730849219813191336327082L));
    }
    const Extended F = (upper ? special::Erfc(w) : std::erf(w)) - t;
    const Extended dF = (upper ? -1.12837916709551257389615890312L
                               : 1.12837916709551257389615890312L) *
                        special::Exp(-w * w);
    const Extended u = F / dF;
    w -= u / (1 + w * u);
    return 2 * w * w;
}

// ln T with its absolute bound and x f(x) / T(x) (to a relative
// slope_error), for the quantile's iteration, at x.
struct Log_Tail {
    Extended log_value, error, slope;
    Extended slope_error = 64 * U;  // a few dozen roundings
    Extended x = 0;
    // From the finite sum in logarithms (even df), cheaper than the series
    // step: the iteration then takes Halley's steps.
    bool cheap = false;
    // slope_error is a proved bound (a method's, Stirling_Slope's, or the
    // previous point's carried on), not the nominal few dozen roundings:
    // only then may Newton's point take its bound (Newton_Root).
    bool slope_proved = true;
};

// The tail itself where gamma_tails.h gives it (whole df < 64, 2^-60 <= x
// <= 2000: finite sums and the series, no logarithm of the prefix), then
// its logarithm: ln(T (1 + r)) = ln T + ln(1 + r), |ln(1 + r)| <= 1.01 |r|
// for the tiny relative bound r, and the logarithm's error (special::Log's
// Log_Error, counted as Lib_Error, which is larger) relative. Elsewhere the
// logarithm of the tail directly, and also for the upper tail of even df <=
// 40 from the mean to y = 1000, whose finite sum in logarithms gives the
// slope without an exponential (`even_sum`: df one of 2, 4, ..., 40).
//
// In Temme's region (a >= 50, a/2 <= y <= 2a, gamma_tails.h) the method
// needs no prefix, which costs two logarithms and the Stirling sum more,
// and gives the slope of the tail it computes; for the other tail (or
// where its bound is coarse), after a first point (x0, L0, s0 = x0 f(x0)
// / T(x0)), the slope at x comes from that point's: x f(x) = a e^prefix(x)
// with prefix(x) = a ln(x/2) - x/2 - ln Gamma(a + 1), so
//   x f / T at x = s0 e^E,  E = a log1p(d / x0) - d/2 - (L - L0),  d = x - x0,
// one log1p and one exponential. E's error: d rounds once and d / x0 once
// more (2U relative on the argument, which moves log1p by at most 2U |d/x0|
// / (1 + d/x0)), log1p Lib_Error, the product, the half of d (d's
// rounding), L and L0 their bounds, the three sums; the exponential
// Lib_Error. The slope's relative error then is s0's plus those; it is
// used only while below 1e-6, far inside the 1.01 of the iteration's bound
// (which covers the slope's change over the distance, below 0.5 %, and its
// error).
Log_Tail Quantile_Tail(Extended x, Extended df, Extended a, bool upper, bool even_sum,
                       const Log_Tail* previous)
{
    const bool log_sum = even_sum && upper && x / 2 >= a && x <= 2000;
    const Direct_Tail d = log_sum ? Direct_Tail{} : Fast_Direct_Tail(x, df, upper);
    if (std::isfinite(d.rel_error) && d.value > 0) {
        const Extended L = special::Log(d.value);
        return {L,
                1.01L * d.rel_error + special::Lib_Error * std::fabs(L),
                d.slope,
                d.slope_error,
                x,
                false,
                d.slope_error <= 1e-6L};
    }
    const bool uniform = a >= 50 && x >= a && x <= 4 * a;
    if (uniform && !previous) {
        // The first point: its slope from Temme's expansion where it gives
        // it, else from the prefix (Stirling_Slope).
        const Fast_Tail f = Fast_Log_Tail(x, df, upper, Tail_Extra::None);
        if (!std::isfinite(f.error))
            return {f.log_value, f.error, 0, Inf, x};
        if (!std::isnan(f.slope))
            return {f.log_value, f.error, f.slope, f.slope_error, x};
        const Bounded_Slope b = Stirling_Slope(x, a, f.log_value, f.error);
        if (b.rel_error <= 1e-6L)
            return {f.log_value, f.error, b.slope, b.rel_error, x};
    }
    if (uniform && previous && previous->slope > 0) {
        const Fast_Tail f = Fast_Log_Tail(x, df, upper, Tail_Extra::None);
        if (!std::isfinite(f.error))
            return {f.log_value, f.error, 0, Inf, x};
        if (!std::isnan(f.slope))
            return {f.log_value, f.error, f.slope, f.slope_error, x};
        const Extended x0 = previous->x;
        const Extended step = x - x0;
        const Extended r = step / x0;
        const Extended l = std::log1p(r);
        const Extended al = a * l;
        const Extended dL = f.log_value - previous->log_value;
        const Extended part = al - step / 2;
        const Extended E = part - dL;
        const Extended E_error = a * (2 * U * std::fabs(r) / (1 + r) +
                                      special::Lib_Error * std::fabs(l)) +
                                 U * std::fabs(al) + U * std::fabs(step) + f.error +
                                 previous->error + U * std::fabs(dL) +
                                 U * (std::fabs(part) + std::fabs(E));
        const Extended error = 1.01L * (previous->slope_error + E_error + special::Lib_Error);
        if (r > -0.5L && error <= 1e-6L)
            return {
                f.log_value,           f.error, previous->slope * special::Exp(E), error, x, false,
                previous->slope_proved};
    }
    const Fast_Tail f = Fast_Log_Tail(x, df, upper, Tail_Extra::Slope);
    return {f.log_value,
            f.error,
            std::isfinite(f.error) ? Slope_Of(f, a) : 0,
            std::isnan(f.slope) ? 64 * U : f.slope_error,
            x,
            log_sum && f.method == Tail_Method::Finite_Sum,
            !std::isnan(f.slope)};
}

// 1/k for k = 1 .. Series_Terms (rounded; the step needs no bound).
constexpr int Series_Terms = 24;
constexpr std::array<Extended, Series_Terms + 1> Inverses = [] {
    std::array<Extended, Series_Terms + 1> t{};
    for (int k = 1; k <= Series_Terms; ++k)
        t[static_cast<std::size_t>(k)] = 1.0L / k;
    return t;
}();

// The root of g(x) = ln T(x) - ln t from one point of the curve: its
// differential equation in g solved by its Taylor series (Steinbrecher and
// Shaw, Quantile mechanics, Eur. J. Appl. Math. 19, 2008, there for the
// quantile function itself). Along the curve, with s = x g'(x) (= -+x f/T,
// x f(x) / T(x) signed) and f'/f = (a - 1)/x - 1/2 for the chi-square
// density, g'' = g' (f'/f - g') gives
//   dx/dg = x / s,  ds/dg = a - x/2 - s,
// whose Taylor coefficients follow from those before: with w = x / s,
//   w_k = (x_k - sum_{j=1..k} s_j w_(k-j)) / s_0,
//   (k + 1) x_(k+1) = w_k,  (k + 1) s_(k+1) = a [k = 0] - x_k / 2 - s_k,
// here scaled by the powers of the step -g (X_k = x_k (-g)^k). Summed
// while the terms fall, to below 1e-19 of the sum: the x where g = 0 to far
// better than a step of Halley's (the start need not be close for that,
// only within the series' radius). NaN where the terms do not fall so
// within Series_Terms (the caller then steps as before). Only a proposal:
// the bound of every root comes from the residual of the next evaluation.
Extended Series_Step(Extended x, Extended s, Extended g, Extended a)
{
    if (!(s != 0) || !std::isfinite(s) || !std::isfinite(g))
        return std::numeric_limits<Extended>::quiet_NaN();
    const Extended tau = -g, inv_s = 1 / s;
    // Each coefficient is written before it is read (no zeroing).
    Extended X[Series_Terms + 1], S[Series_Terms + 1], W[Series_Terms + 1];
    X[0] = x;
    S[0] = s;
    Extended sum = x;
    for (int k = 0; k < Series_Terms; ++k) {
        const std::size_t K = static_cast<std::size_t>(k);
        Extended acc = X[K];
        for (std::size_t j = 1; j <= K; ++j)
            acc -= S[j] * W[K - j];
        W[K] = acc * inv_s;
        X[K + 1] = tau * W[K] * Inverses[K + 1];
        S[K + 1] = tau * ((k == 0 ? a : 0) - X[K] / 2 - S[K]) * Inverses[K + 1];
        sum += X[K + 1];
        const Extended size = std::fabs(sum);
        if (!(std::fabs(X[K + 1]) < size))
            break;
        if (k >= 1 && std::fabs(X[K + 1]) <= 1e-19L * size && std::fabs(X[K]) <= 1e-17L * size)
            return sum;
    }
    return std::numeric_limits<Extended>::quiet_NaN();
}

constexpr Extended Value_Bound = 1e-15L;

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
// the label and is below Value_Bound or the residual within the noise, or
// when the steps no longer move x. t is e^(ln t) where the caller has it
// (else NaN), for the start. `label` gets the label (and `certain` is set)
// where the test of the root's range (Relative_Range of the root returned
// and its bound) decided it, so that the caller need not decide it again.
Fast_Root Fast_Quantile(Extended log_t, Extended log_t_error, Extended t, Extended df, bool upper,
                        int digits, Label& label, bool& certain)
{
    if (df == 2) {
        // Q = e^-y in closed form: the upper quantile is -2 ln t, twice the
        // logarithm given (exact), so its relative error is ln t's over
        // |ln t|. The lower one, P = 1 - e^-y = t: y = -log1p(-t) with t =
        // e^(ln t) carrying ln t's error plus the exponential's (counted
        // as 4 U, Lib_Error, above special::Exp's Exp_Error) relative; for
        // t <= 1/2 the relative condition of -log1p(-t) in t,
        // t / ((1 - t) (-log1p(-t))), is below 1/(1 - t) <= 2, and log1p
        // adds 4 U more, the product none; 1.01 covers the second order.
        if (upper) {
            const Extended x = -2 * log_t;
            if (x > 0 && std::isfinite(x))
                return {x, 1.01L * log_t_error / -log_t + U};
        } else {
            t = special::Exp(log_t);
            const Extended x = -2 * std::log1p(-t);
            if (x >= Smallest && std::isfinite(x) && t <= 0.5L)
                return {x, 1.01L * (2 * (log_t_error + 4 * U) + 5 * U)};
        }
    }
    const Extended a = df / 2;
    // df even: a whole, which for 1 <= a <= 20 is (a + 2^63) - 2^63 == a
    // (the sum rounds to a whole number, the difference is exact), with no
    // call of fmod.
    const bool even_sum = df >= 2 && df <= 40 && (a + 0x1p63L) - 0x1p63L == a;
    const Extended one_df = df == 1 ? One_Df_Start(log_t, t, upper) : 0;
    Extended x;
    if (one_df >= 0x1p-16000L && one_df <= 0x1p16000L) {
        x = one_df;
    } else {
        const Start start = Log_Start(log_t, df, upper, even_sum);
        if (start.x >= 4 * Smallest && std::isfinite(start.x)) {
            x = start.x;
            if (even_sum && (upper || log_t > -9.2L)) {
                const double lt = static_cast<double>(log_t);
                const int n = static_cast<int>(a);
                const auto step = upper ? Even_Upper_Halley : Even_Lower_Halley;
                const double y = step(step(static_cast<double>(x / 2), n, lt), n, lt);
                if (y > 0 && y < 1000)
                    x = 2 * static_cast<Extended>(y);
            }
        } else {
            const Extended log_x = start.x > 0 ? special::Log(start.x) : start.log_x;
            // A start below the range (only df <= 1 has such quantiles: for
            // df >= 2 the lower quantile is above 2t) is left to the
            // caller's range test.
            if (!upper && df <= 1 && !(log_x > Log_Smallest + 1))
                return {special::Exp(log_x), Inf};
            x = special::Exp(log_x);
        }
    }
    Extended lo = 0, hi = Inf;
    Extended best_bound = Inf, best_x = x;
    Log_Tail previous{};
    for (int iteration = 0; iteration < 40; ++iteration) {
        const Log_Tail f = Quantile_Tail(x, df, a, upper, even_sum,
                                         iteration > 0 ? &previous : nullptr);
        if (!std::isfinite(f.error))
            break;
        previous = f;
        const Extended g = f.log_value - log_t;
        // x g' = -+x f / T, and f/T = (x f / T) / x, without the density's
        // logarithms.
        const Extended s = (upper ? -1 : 1) * f.slope;
        const Extended slope = s / x;
        // g''/g' = f'/f - g' = (a - 1)/x - 1/2 - g'.
        const Extended bend = (a - 1) / x - 0.5L - slope;
        const Extended dist = 1.01L * (std::fabs(g) + f.error + log_t_error) / std::fabs(slope);
        if (std::isfinite(dist) && std::fabs(bend) * dist < 0.005L) {
            const Extended rel = dist / x;
            if (rel < best_bound) {
                best_bound = rel;
                best_x = x;
            }
            const bool settled = std::fabs(g) <= 2 * (f.error + log_t_error);
            if (rel <= Value_Bound || settled) {
                if (digits > Fast_Digits || settled)
                    return {x, rel};
                const Range r = Relative_Range(x, rel);
                if ((certain = Label_If_Certain(r.lo, r.hi, digits, label)))
                    return {x, rel};
            }
            const Fast_Root n = f.slope_proved
                                    ? Newton_Root_Here(x, g, slope, bend, dist,
                                                       f.error + log_t_error, f.slope_error, a)
                                    : Fast_Root{x, Inf};
            if (n.bound < best_bound) {
                best_bound = n.bound;
                best_x = n.x;
            }
            if (n.bound <= Value_Bound) {
                if (digits > Fast_Digits)
                    return n;
                const Range r = Relative_Range(n.x, n.bound);
                if ((certain = Label_If_Certain(r.lo, r.hi, digits, label)))
                    return n;
            }
        }
        if (g == 0)
            break;
        if ((g > 0) == upper)
            lo = x;
        else
            hi = x;
        Extended next = f.cheap ? std::numeric_limits<Extended>::quiet_NaN()
                                : Series_Step(x, s, g, a);
        if (next > lo && next < hi) {
            // The series' root, inside the bracket.
        } else if (upper) {
            const Extended den = 2 - g * bend / slope;
            const Extended step = den > 0 ? 2 * g / (slope * den) : g / slope;
            next = x - step;
        } else {
            const Extended h1 = x * slope;
            const Extended h_bend = 1 + x * bend;
            const Extended den = 2 - g * h_bend / h1;
            const Extended step = den > 0 ? 2 * g / (h1 * den) : g / h1;
            next = x * special::Exp(-std::max<Extended>(-50, std::min<Extended>(50, step)));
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

// The quantile of p (exact, or its logarithm when log_p) on the tail
// `upper`: its label and a value added to `out` (the label made in place),
// with value_has_label; false, with `fault`, where it has none (`out` then
// holds a label too many, which the caller drops).
bool Quantile(const Typed_Number& p, const Question& q, bool upper, Fault& fault, Answer& out)
{
    const Extended pv = p.value;
    // The smaller tail's target t = p or 1 - p (exact for p >= 1/2) and its
    // logarithm, with a bound on that logarithm's error: its own rounding, and
    // the reading of p (a relative 2^-64 of p, so p/t 2^-64 relative in t;
    // for ln p typed, 2^-64 |ln p| absolute).
    bool small;
    Extended log_t, log_t_error, t_value = std::numeric_limits<Extended>::quiet_NaN();
    if (q.log_p) {
        small = pv <= -Ln2;
        log_t = small ? pv : special::Log(-std::expm1(pv));
        const Extended read = p.exact_in_extended ? 0 : U * std::fabs(pv);
        log_t_error = small ? read
                            : U * (std::fabs(log_t) + 3) +
                                  read * special::Exp(pv) / -std::expm1(pv) * 1.01L;
    } else {
        // From df 100 on, the tail Temme's expansion computes itself at the
        // root (Q from y = a up, P below it), where the other one costs it a
        // complement more: the root lies below a exactly when p > Q(a, a)
        // for the upper form, p < P(a, a) for the lower one, and Q(a, a) =
        // 1/2 - 1/(3 sqrt(2 pi a)) + O(1/a) (DLMF 8.12.9; within 2e-6 at a =
        // 50; it lies above 0.48, so only p within 0.02 of 1/2 asks). Only
        // the choice of tail rests on it, not a bound. 1 - p rounds once
        // where p < 1/2 (exact from 1/2 on, Sterbenz), one U more.
        Extended q_a = 0.5L;
        if (q.df.value >= 100 && std::fabs(pv - 0.5L) < 0.02L)
            q_a = 0.5L - 1 / (3 * std::sqrt(special::Two_Pi * (q.df.value / 2)));
        small = pv <= (upper ? q_a : 1 - q_a);
        const Extended t = small ? pv : 1 - pv;
        t_value = t;
        log_t = special::Log(t);
        log_t_error = U * (std::fabs(log_t) + 1) + (small || pv >= 0.5L ? 0 : U) +
                      (p.exact_in_extended ? 0 : 1.01L * U * pv / t);
    }
    const bool fast_upper = upper == small;
    std::optional<Range> range;
    Extended value = 0;
    Label& label = out.labels.emplace_back();
    bool certain = false;  // label is the range's, as Fast_Quantile decided it
    if (q.df.exact_in_extended && std::isfinite(log_t) && std::isfinite(log_t_error)) {
        Fast_Root r = Fast_Quantile(log_t, log_t_error, t_value, q.df.value, fast_upper, q.digits,
                                    label, certain);
        if (!fast_upper && !(r.x > 0 && special::Log(r.x) > Log_Smallest + 1) && q.df.value == 1) {
            // Only one degree of freedom has quantiles this small (the lower
            // quantile is about pi t^2 / 2 there; for df >= 2 it is above
            // 2t): P(1/2, y) = erf(sqrt y) = 2 sqrt(y / pi) (1 - y/3 + ...),
            // so ln x = ln(pi/2) + 2 ln t to a relative y/3 < 1e-4000, apart
            // from the roundings of these few operations and ln t's error.
            const Extended log_x = 0.451582705289454864726195229894882143L + 2 * log_t;
            const Extended e = 4 * U * (std::fabs(log_x) + 2) + 2 * log_t_error;
            if (log_x + e < Log_Smallest) {
                fault = Fault::Underflow;
                return false;
            }
            r = {special::Exp(log_x), log_x - e >= Log_Smallest ? 1.01L * e + 2 * U : Inf};
            certain = false;
        }
        value = r.x;
        if (std::isfinite(r.bound)) {
            range = Relative_Range(r.x, r.bound);
            if (range->hi < Smallest) {
                fault = Fault::Underflow;
                return false;
            }
            if (!(range->lo >= Smallest))
                range.reset();
        }
    }
    if (certain && range) {
        out.values.push_back(value);
        out.value_has_label = true;
        return true;
    }
    if (!range && !upper) {
        // Near or below the bottom of the range: the tail at the smallest
        // normal value tells whether the root lies below it.
        const int s = Side([&] {
            return Arbiter_Tail_Sign(Exact_Smallest(), Exact(q.df), false, Exact(p), q.log_p);
        });
        if (s > 0) {
            fault = Fault::Underflow;
            return false;
        }
    }
    const bool own = Decide(
        range, q.digits,
        [&](const Exact_Number& m) {
            // T falls with x for the upper tail: T(m) > p puts the root above
            // m; it rises for the lower one.
            const int s = Arbiter_Tail_Sign(m, Exact(q.df), upper, Exact(p), q.log_p);
            return upper ? s : -s;
        },
        [&] { return Arbiter_Quantile_Label(Exact(p), Exact(q.df), upper, q.log_p, q.digits); },
        label);
    if (!range) {
        value = Extended_Of_Label(label);
        // The value stands for the root where a picture draws it: where the
        // label's last digit is coarse against the spread sqrt(2 df) (huge
        // df, whose quantiles lie within a few sqrt(2 df) of df), the
        // arbiter's 21 digits instead, which extended precision holds.
        const Extended spread = std::sqrt(2 * q.df.value);
        if (q.digits < 21 && label.kind == Label::Kind::Finite && std::isfinite(value) &&
            std::fabs(value) > 1e-4L * spread * Exact_Tens[static_cast<std::size_t>(q.digits)])
            value = Extended_Of_Label(
                Arbiter_Quantile_Label(Exact(p), Exact(q.df), upper, q.log_p, 21));
    }
    out.values.push_back(value);
    out.value_has_label = own;
    return true;
}

// The answer of the quantiles of p: on the question's side, or the
// two-sided pair (the lower, then the upper quantile of p, the half), each
// made in place; the fault of the first that has none. Returned by name on
// every path (so not copied).
Answer Quantile_Answer(const Question& q, const Typed_Number& p, bool pair)
{
    Answer out;
    Fault fault{};
    const bool sides[2] = {pair ? false : q.form == Form::Upper_Quantile, true};
    for (int k = 0; k < (pair ? 2 : 1); ++k)
        if (!Quantile(p, q, sides[k], fault, out)) {
            out = Fault_Answer(fault);
            return out;
        }
    if (pair)
        out.value_has_label = false;
    return out;
}

bool Valid_Probability(const Question& q, const Typed_Number& p)
{
    if (q.log_p)
        return Is_Negative(p);
    return !Is_Negative(p) && !Is_Zero(p) && p.value <= 1 && !(p.value == 1 && p.exact_in_extended);
}

}  // namespace

namespace {

// The nearest extended value to a decimal of at most 19 digits D and a
// scale 10^s with |s| <= 27, and whether it is the decimal itself, without
// reading text or changing the rounding mode (the program runs in the
// default one, to nearest): D < 10^19 < 2^64 and 10^|s| are exact, so
// D 10^s and D / 10^-s each round once, to the nearest value. For s >= 0
// the product is exact when D 5^s < 2^64 (D 5^s 2^s then fits the
// significand); otherwise its exactness is left open (nullopt). For s < 0,
// D / (2^-s 5^-s) is a binary fraction exactly when 5^-s divides D, and
// then (D / 5^-s) 2^s is exact. For s < -27, 5^-s > 10^19 > D cannot
// divide D, so the decimal is no binary fraction: the nearest value is
// the C library's reading in the default mode (one reading, not three).
std::optional<Typed_Number> Quick_Typed(const Decimal& d)
{
    const std::int64_t len = static_cast<std::int64_t>(d.digits.size());
    const std::int64_t s = d.exponent - len;
    if (len == 0 || len > 19 || s > 27)
        return std::nullopt;
    if (s < -27) {
        static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
        std::string text = d.negative ? "-0." : "0.";
        text += d.digits;
        text += 'e';
        text += std::to_string(d.exponent);
        Typed_Number t;
        t.value = strtold_l(text.c_str(), nullptr, c_locale);
        // Below the normal range the value read may be 0 or subnormal; the
        // bracket's reading handles those as before.
        if (!(std::fabs(t.value) >= Smallest) || !std::isfinite(t.value))
            return std::nullopt;
        t.exact_in_extended = false;
        t.exact = Exact_From_Decimal(d);
        return t;
    }
    std::uint64_t D = 0;
    for (const char c : d.digits)
        D = D * 10 + static_cast<std::uint64_t>(c - '0');
    std::uint64_t five = 1;
    for (std::int64_t k = 0; k < (s < 0 ? -s : s); ++k)
        five *= 5;  // 5^27 < 2^63: no overflow
    Typed_Number t;
    if (s >= 0) {
        if (D > std::numeric_limits<std::uint64_t>::max() / five)
            return std::nullopt;
        t.value = static_cast<Extended>(D) * Exact_Tens[static_cast<std::size_t>(s)];
        t.exact_in_extended = true;
    } else {
        t.value = static_cast<Extended>(D) / Exact_Tens[static_cast<std::size_t>(-s)];
        t.exact_in_extended = D % five == 0;
    }
    if (d.negative)
        t.value = -t.value;
    t.exact = Exact_From_Decimal(d);
    return t;
}

}  // namespace

std::optional<Typed_Number> Typed_From_Text(std::string_view text, std::string_view sep)
{
    const std::optional<Decimal> d = Decimal_From_Text(text, sep);
    if (!d)
        return std::nullopt;
    if (const std::optional<Typed_Number> t = Quick_Typed(*d))
        return t;
    const Extended_Bracket b = Bracket_Of(*d);
    if (!std::isfinite(b.nearest))
        return std::nullopt;
    return Typed_Number{b.nearest, Exact_From_Decimal(*d), b.down == b.up};
}

Typed_Number Typed_From_Extended(Extended v)
{
    // A whole number below 2^62 (the usual df) as its decimal integer over
    // 1, without the general conversion: v + 2^63 has unit last place 1, so
    // (v + 2^63) - 2^63 is v exactly when v is whole; its value is then read
    // from the significand (integer bit explicit).
    constexpr Extended Big = 0x1p63L;
    if (v >= 1 && v < 0x1p62L && (v + Big) - Big == v) {
        unsigned char bytes[sizeof(Extended)];
        std::memcpy(bytes, &v, sizeof bytes);
        std::uint64_t m = 0;
        std::memcpy(&m, bytes, sizeof m);
        const int e = ((bytes[9] & 0x7f) << 8 | bytes[8]) - 16382;  // 2^(e-1) <= v < 2^e
        return {v, Exact_Number{std::to_string(m >> (64 - e)), std::string(1, '1')}, true};
    }
    return {v, Exact_Of_Extended(v), true};
}

namespace {

Answer Ask_In_Any_Range(const Question& q);

// Whether a finite label's nearest extended value lies below the smallest
// normal number s = 3.36...e-4932. A positive label 0.d1 d2 ... x 10^E is at
// least 10^(E-1), which for E >= -4930 is at least 10^-4931 > s, and so is
// its nearest extended value (s itself is one): the text is read only for
// the labels next to the bottom of the range (and for negative ones).
bool Below_Range(const Label& l)
{
    if (!l.negative && l.exponent >= -4930)
        return false;
    return !(Extended_Of_Label(l) >= Smallest);
}

}  // namespace

// A critical value below the smallest normal number s is an error, as is
// every answer outside the extended range. The upper quantile x* (P(X > x*)
// = p) lies below s exactly when P(X > s) < p, which is possible only where
// P(X <= s) >= 1 - p: P(X <= s) <= (s/2)^(df/2) / Gamma(df/2 + 1) is below
// 1.2 exp(-5678 df) <= 2.6e-25 for df >= 0.01, while 1 - p >= 2^-64 for a p
// read below 1, and 1 - p >= |ln p| / 2 >= 5e-21 for ln p <= -1e-20 (the
// same holds for the two-sided pair's upper bound, at p/2). Only outside
// those (df < 0.01, or ln p closer to 0) is that side asked, exactly, of the
// arbiter, before the quantile itself, whose search would otherwise go
// after a number far below any range (at df 1e-300 beyond what the
// arbiter's integers can hold); a label below the range from anywhere else
// is the same error.
// The arbiter's test of the bottom of the range for an upper quantile (see
// above), where it is asked: the fault, if any.
std::optional<Fault> Upper_Below_Range(const Question& q, bool upper)
{
    if (!(upper && q.df.value > 0 &&
          (q.df.value < 0.01L || (q.log_p && std::fabs(q.a.value) < 1e-20L))))
        return std::nullopt;
    try {
        const Exact_Number p = q.form == Form::Two_Sided ? Exact_Half(Exact(q.a)) : Exact(q.a);
        if (Arbiter_Tail_Sign(Exact_Smallest(), Exact(q.df), true, p, q.log_p) < 0)
            return Fault::Underflow;
    } catch (const Calc_Error& e) {
        return e.kind();
    } catch (const std::exception&) {
        return Fault::Invalid_Op;
    }
    return std::nullopt;
}

Answer Ask(const Question& q)
{
    const bool upper = q.form == Form::Upper_Quantile || q.form == Form::Two_Sided;
    const bool quantile = upper || q.form == Form::Lower_Quantile;
    // One answer object, returned by name on every path (so not copied).
    const std::optional<Fault> below = upper ? Upper_Below_Range(q, upper) : std::nullopt;
    Answer answer = below ? Fault_Answer(*below) : Ask_In_Any_Range(q);
    if (quantile && !answer.fault)
        for (const Label& l : answer.labels)
            if (l.kind != Label::Kind::Finite || Below_Range(l)) {
                answer.labels.clear();
                answer.values.clear();
                answer.value_has_label = false;
                answer.fault = Fault::Underflow;
                break;
            }
    return answer;
}

namespace {

Answer Ask_In_Any_Range(const Question& q)
{
    try {
        // A df read as a positive extended value is positive as typed (the
        // nearest extended value of a number <= 0 is <= 0).
        if (q.digits < Min_Digits || q.digits > Max_Digits || !(q.df.value > 0) ||
            !std::isfinite(q.df.value))
            return Fault_Answer(Fault::Invalid_Op);
        switch (q.form) {
        case Form::Upper_Tail:
        case Form::Lower_Tail:
            return Tail(q);
        case Form::Interval:
            return Interval(q);
        case Form::Density:
            return Density(q);
        case Form::Upper_Quantile:
        case Form::Lower_Quantile: {
            if (!Valid_Probability(q, q.a))
                return Fault_Answer(Fault::Invalid_Op);
            return Quantile_Answer(q, q.a, false);
        }
        case Form::Two_Sided: {
            if (q.log_p || !Valid_Probability(q, q.a))
                return Fault_Answer(Fault::Invalid_Op);
            Typed_Number half = q.a;
            half.value = q.a.value / 2;
            half.exact = Exact_Half(Exact(q.a));
            half.exact_pending = false;
            // Halving is exact unless it leaves the normal range.
            half.exact_in_extended = q.a.exact_in_extended && half.value >= Smallest;
            return Quantile_Answer(q, half, true);
        }
        }
    } catch (const Calc_Error& e) {
        return Fault_Answer(e.kind());
    }
    return Fault_Answer(Fault::Invalid_Op);
}

}  // namespace

// ------------------------------------------------------------ the former interface

namespace {

// The label of 9 digits Format_General shows for v > 0: that of v's exact
// value, rounded to nearest.
Label Shown_Label(Extended v) { return Label_Of_Extended(v, 9); }

bool Less(const Label& a, const Label& b)
{
    return a.exponent != b.exponent ? a.exponent < b.exponent : a.digits < b.digits;
}

// A value whose Format_General text is the label: `near` itself when it
// shows so, else (near then lies just across the midpoint between the two
// labels) the value a relative 1e-16 beside that midpoint on the
// label's side.
Extended Printable(const Label& l, Extended near)
{
    if (l.kind != Label::Kind::Finite || !(near > 0) || l.digits.size() != 9)
        return Extended_Of_Label(l);
    // Without printing, where near is far from a midpoint: if every real
    // within a relative 2^-54 of near has the label l, near itself does,
    // and Format_General shows its label.
    if (near >= Smallest && near < Inf) {
        const std::optional<Label> sure = Label_If_Certain(near * (1 - 0x1p-54L),
                                                           near * (1 + 0x1p-54L), 9);
        if (sure && *sure == l)
            return near;
    }
    const Label shown = Shown_Label(near);
    if (shown == l)
        return near;
    Label beside = Less(shown, l) ? shown : l;
    beside.digits += Less(shown, l) ? "50000001" : "49999999";
    return Extended_Of_Label(beside);
}

Extended Old(Form form, Extended a, Extended b, std::int32_t df)
{
    // A tail at a whole df below 64 from its direct form, as Tail takes it
    // for exact arguments (no reading error), without a question or a
    // label's digits: its value where its range has one label.
    if ((form == Form::Upper_Tail || form == Form::Lower_Tail) && df >= 1 && df < 64) {
        const Direct_Tail d = Fast_Direct_Tail_Whole<false>(a, df, form == Form::Upper_Tail);
        const std::optional<Range> range = Direct_Range(d, 0);
        if (range && range->lo >= Smallest && Is_Label_Certain(range->lo, range->hi, Default_Digits))
            return d.value;
    }
    // The arguments are exact as extended values; their exact decimals
    // are made only if the arbiter is asked. One question a thread, its
    // numbers pending from the start (their unused decimals are not read),
    // so that a call makes no strings and sets only the form and values.
    thread_local Question q = [] {
        Question p;
        for (Typed_Number* t : {&p.df, &p.a, &p.b}) {
            t->exact_in_extended = true;
            t->exact_pending = true;
        }
        return p;
    }();
    q.form = form;
    q.df.value = df;
    q.a.value = a;
    q.b.value = b;
    const Answer r = Ask(q);
    if (r.fault)
        throw Calc_Error(*r.fault);
    if (r.value_has_label)
        return r.values.front();
    return Printable(r.labels.front(), r.values.front());
}

}  // namespace

Extended Chi2_Upper_Probability(Extended x, std::int32_t df)
{
    return Old(Form::Upper_Tail, x, 0, df);
}

Extended Chi2_Lower_Probability(Extended x, std::int32_t df)
{
    return Old(Form::Lower_Tail, x, 0, df);
}

Extended Chi2_Interval_Probability(Extended a, Extended b, std::int32_t df)
{
    if (!(b > a))
        return 0;
    return Old(Form::Interval, a, b, df);
}

Extended Chi2_Upper_Quantile(Extended p, std::int32_t df)
{
    return Old(Form::Upper_Quantile, p, 0, df);
}

Extended Chi2_Lower_Quantile(Extended p, std::int32_t df)
{
    return Old(Form::Lower_Quantile, p, 0, df);
}

std::uint64_t Engine_Fallback_Count() { return Fallbacks.load(std::memory_order_relaxed); }
std::uint64_t Engine_Arbiter_Count() { return Arbiter_Calls.load(std::memory_order_relaxed); }
