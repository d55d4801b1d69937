// TEMPORARY, until the arbiter's library is built: the arbiter's decisions
// made by the window's accurate tails in extended precision (whole df only,
// not certified). Compiled only when there is no `arbiter` target.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "arbiter.h"
#include "calc_error.h"
#include "chi_square.h"
#include "integrate.h"
#include "tails.h"

namespace {

// Reads numerator and denominator separately with strtold and divides, so the result is rounded
// rather than the exact fraction.
Extended Value(const Exact_Number& e)
{
    return std::strtold(e.numerator.c_str(), nullptr) / std::strtold(e.denominator.c_str(), nullptr);
}

// Rejects any df that is not a whole number in [1, 2^31 - 1] with Fault::Undecided; for example
// 2.5 throws and 3 gives 3.
std::int32_t Whole_Df(const Exact_Number& df)
{
    const Extended v = Value(df);
    if (v != std::floor(v) || v < 1 || v > 2147483647)
        throw Calc_Error(Fault::Undecided);
    return static_cast<std::int32_t>(v);
}

// Gives ln of the upper tail when upper is true, else ln of the lower tail. For x <= 0 (or NaN)
// the upper tail is 1 (log 0) and the lower tail is 0 (log -inf). Otherwise it gets the smaller
// tail's logarithm and, when the other side is asked, takes ln(1 - e^L) by log1p.
Extended Log_Tail(Extended x, std::int32_t df, bool upper)
{
    if (!(x > 0))
        return upper ? 0.0L : -std::numeric_limits<Extended>::infinity();
    const Smaller_Tail t = Chi_Log_Smaller_Tail_DF(x, df);
    if (t.upper == upper)
        return t.log_value;
    return std::log1p(-std::exp(t.log_value));
}

// A NaN difference falls through both tests and gives 0.
int Sign(Extended d) { return d > 0 ? 1 : (d < 0 ? -1 : 0); }

// Narrow intervals, where the difference of tails cancels: the density's
// integral over [a, b] relative to its value at a.
Extended Log_Density_Integral(Extended a, Extended b, std::int32_t df)
{
    // The chi-square density varies as x^n e^(-x/2), so f(a + s) / f(a) = (1 + s/a)^n e^(-s/2)
    // with s = h v. Integrating v over [0, 4] covers [a, b], and the factor h restores ds.
    const Extended n = static_cast<Extended>(df) / 2 - 1;
    const Extended h = (b - a) / 4;
    const auto kernel = [n, a, h](Extended v) {
        const Extended s = h * v;
        return std::exp(n * std::log1p(s / a) - s / 2);
    };
    return Chi_Log_Density_DF(a, df) + std::log(h) + std::log(Integrate(kernel, 0.0L, 4.0L));
}

Extended Log_Interval(const Exact_Number& a, const Exact_Number& b, std::int32_t df)
{
    // Uses the integral when b - a < 1e-3 a, e.g. a = 10, b = 10.005. Otherwise it computes
    // ln(P(b) - P(a)) = ln P(b) + log1p(-e^(ln P(a) - ln P(b))).
    if (Value(a) > 0 && Value(b) - Value(a) < 1e-3L * Value(a))
        return Log_Density_Integral(Value(a), Value(b), df);
    const Extended pa = Log_Tail(Value(a), df, false), pb = Log_Tail(Value(b), df, false);
    return pb + std::log1p(-std::exp(pa - pb));
}

Label From_Log(Extended L, bool log_scale, int digits)
{
    return Label_Of_Extended(log_scale ? L : std::exp(L), digits);
}

}  // namespace

int Arbiter_Tail_Sign(const Exact_Number& x, const Exact_Number& df, bool upper,
                      const Exact_Number& m, bool log_scale, const Arbiter_Limits&)
{
    const Extended L = Log_Tail(Value(x), Whole_Df(df), upper);
    const Extended mv = Value(m);
    // With log_scale, m is already a logarithm; otherwise the tail is compared against ln m.
    return log_scale ? Sign(L - mv) : Sign(L - std::log(mv));
}

int Arbiter_Interval_Sign(const Exact_Number& a, const Exact_Number& b, const Exact_Number& df,
                          const Exact_Number& m, bool log_scale, const Arbiter_Limits&)
{
    const Extended L = Log_Interval(a, b, Whole_Df(df));
    const Extended mv = Value(m);
    return log_scale ? Sign(L - mv) : Sign(L - std::log(mv));
}

Label Arbiter_Tail_Label(const Exact_Number& x, const Exact_Number& df, bool upper, bool log_scale,
                         int digits, const Arbiter_Limits&)
{
    return From_Log(Log_Tail(Value(x), Whole_Df(df), upper), log_scale, digits);
}

Label Arbiter_Interval_Label(const Exact_Number& a, const Exact_Number& b, const Exact_Number& df,
                             bool log_scale, int digits, const Arbiter_Limits&)
{
    return From_Log(Log_Interval(a, b, Whole_Df(df)), log_scale, digits);
}

Label Arbiter_Density_Label(const Exact_Number& x, const Exact_Number& df, bool log_scale,
                            int digits, const Arbiter_Limits&)
{
    return From_Log(Chi_Log_Density_DF(Value(x), Whole_Df(df)), log_scale, digits);
}

Label Arbiter_Quantile_Label(const Exact_Number& p, const Exact_Number& df, bool upper, bool log_p,
                             int digits, const Arbiter_Limits&)
{
    const std::int32_t n = Whole_Df(df);
    const Extended target = log_p ? Value(p) : std::log(Value(p));
    // Bisects on ln x; 90 halvings shrink the width 22800 to about 1.8e-23. The upper tail falls
    // as x rises, so L > target moves lo up; the lower tail rises, so L > target moves hi down.
    Extended lo = -11400, hi = 11400;  // ln x
    for (int i = 0; i < 90; ++i) {
        const Extended mid = (lo + hi) / 2;
        const Extended L = Log_Tail(std::exp(mid), n, upper);
        if ((L > target) == upper)
            lo = mid;
        else
            hi = mid;
    }
    return Label_Of_Extended(std::exp((lo + hi) / 2), digits);
}
