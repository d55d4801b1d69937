#include "chi_approx.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chi_square.h"
#include "solver.h"

namespace {

constexpr Extended Eps = std::numeric_limits<Extended>::epsilon();

struct Log_Tails {
    Extended lower, upper;
};

// ln P(a, y) and ln Q(a, y) of the regularized incomplete gamma functions:
// the power series below y = a + 1, Lentz's continued fraction above it
// (Numerical Recipes, 3rd ed., 6.2).
Log_Tails Log_Gamma_Tails(Extended a, Extended y)
{
    const Extended log_prefix = a * std::log(y) - y - Log_Gamma(a);
    if (y < a + 1.0L) {
        Extended term = 1.0L / a;
        Extended sum = term;
        for (int n = 1; n < 100000; ++n) {
            term *= y / (a + n);
            sum += term;
            if (term < sum * Eps)
                break;
        }
        const Extended lower = log_prefix + std::log(sum);
        return {lower, std::log1p(-std::exp(lower))};
    }
    constexpr Extended Tiny = std::numeric_limits<Extended>::min() / Eps;
    Extended b = y + 1.0L - a;
    Extended c = 1.0L / Tiny;
    Extended d = 1.0L / b;
    Extended h = d;
    for (int i = 1; i < 100000; ++i) {
        const Extended an = -i * (i - a);
        b += 2.0L;
        d = an * d + b;
        if (std::fabs(d) < Tiny)
            d = Tiny;
        c = b + an / c;
        if (std::fabs(c) < Tiny)
            c = Tiny;
        d = 1.0L / d;
        const Extended delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1.0L) < Eps)
            break;
    }
    const Extended upper = log_prefix + std::log(h);
    return {std::log1p(-std::exp(upper)), upper};
}

}  // namespace

Extended Chi_Power_Limit()
{
    const Extended a = Chi_Half_DF() - 1.0L;
    if (!(a > 0))
        return std::numeric_limits<Extended>::infinity();
    return std::exp(std::log(std::numeric_limits<Extended>::max()) / a);
}

Extended Chi_Log_Lower(Extended x) { return Log_Gamma_Tails(Chi_Half_DF(), x / 2.0L).lower; }
Extended Chi_Log_Upper(Extended x) { return Log_Gamma_Tails(Chi_Half_DF(), x / 2.0L).upper; }

Extended Chi_Lower_Approx(Extended x) { return x > 0 ? std::exp(Chi_Log_Lower(x)) : 0.0L; }

namespace {

// The logarithms of the tails and their slopes in x (+-density/tail), as
// plain functions for the solver.
Extended Log_Upper_Slope(Extended x) { return -std::exp(Chi_Log_Density(x) - Chi_Log_Upper(x)); }
Extended Log_Lower_Slope(Extended x) { return std::exp(Chi_Log_Density(x) - Chi_Log_Lower(x)); }

// The series carry about 15 digits; the iteration stops well below that.
constexpr Extended Approx_Tolerance = 4.0L * Eps;

}  // namespace

Extended Chi_Quantile_Approx(Extended p)
{
    // Newton's iteration on ln P(X > x) = ln p (on the lower tail when p is
    // near 1, where the upper one carries no digits), from the middle of a
    // bracket found by doubling; bisection in the bracket if it does not
    // settle. The logarithm of either tail is concave or nearly so, so the
    // steps go straight to the root or halve towards it.
    const bool use_lower = p > 0.5L;
    const Extended goal = use_lower ? std::log1p(-p) : std::log(p);
    const TRealFunc tail = use_lower ? Chi_Log_Lower : Chi_Log_Upper;
    const TRealFunc slope = use_lower ? Log_Lower_Slope : Log_Upper_Slope;
    const int dir = use_lower ? 1 : -1;
    // dir (tail(x) - goal) rises with x.
    auto below = [&](Extended x) { return dir * (tail(x) - goal) < 0.0L; };

    // The start, the bracket's middle, can lie where the tail is flat to
    // within e^-60 (x = df/2 at the median for df in the hundreds): a plain
    // step from there jumps far out of range, so the steps are safeguarded
    // by the bracket.
    Extended lo = 0;
    Extended hi = std::max<Extended>(1.0L, Chi_DF);
    while (below(hi)) {
        lo = hi;
        hi *= 2.0L;
    }
    Extended x = hi / 2.0L;
    Bracket bracket{lo, hi, dir};
    Solve_Trace trace;
    if (Newton_Iterate(x, tail, slope, goal, Approx_Tolerance, 0, nullptr, trace, 0, &bracket))
        return x;
    lo = bracket.lo;
    if (!(lo > 0)) {
        lo = hi / 2.0L;
        while (!below(lo))
            lo /= 2.0L;
    }
    Bisection(tail, x, dir, goal, lo, bracket.hi, Approx_Tolerance, 0);
    return x;
}

Extended Chi_Start_Guess(Extended target)
{
    // Where the power factor x^(df/2 - 1) leaves the extended range, the
    // distribution function raises instead; the search stops there if it
    // comes first.
    return std::min(Chi_Quantile_Approx(1.0L - target), Chi_Power_Limit());
}

Extended Chi_Search_Limit() { return std::ceil(Chi_Quantile_Approx(1e-22L)); }
