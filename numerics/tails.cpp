#include "tails.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chi_square.h"
#include "fp_checks.h"
#include "integrate.h"

namespace {

// The window ends where the kernel, scaled to 1 at x, has fallen below
// e^-Window_Decay. The density is log-concave, so beyond that point it
// decays at least as fast as there, and what lies beyond is a fraction of
// about e^-60 of the whole: far below the last digit.
constexpr Extended Window_Decay = 60.0L;

// The window is integrated in a variable v = s / h over [0, Window_Steps],
// whatever its width in x (from a fraction of 1 to millions for huge df):
// the integrator, which never accepts a piece 1 or more wide, then starts
// from a few pieces and refines where the mass is, rather than being made
// to split a wide window into pieces narrower than 1 everywhere.
constexpr Extended Window_Steps = 4.0L;

// ln of the integral of e^g(s) over s in [0, inf), where g(0) = 0 is the
// log-ratio of the density at a distance s from x, decreasing beyond its
// maximum; cap bounds s (the distance to 0 for the lower tail).
template <class Log_Ratio>
Extended Log_Window_Integral(const Log_Ratio& g, Extended start, Extended cap)
{
    Extended S = std::min(start, cap);
    while (S < cap && g(S) > -Window_Decay)
        S = std::min(S * 2.0L, cap);
    const Extended h = S / Window_Steps;
    const auto kernel = [&g, h](Extended v) { return Chk_Exp(g(h * v)); };
    const Extended I = Integrate_Split(kernel, 0.0L, Window_Steps);
    return std::log(h) + std::log(I);
}

// ln of the integral of the density over [x, inf) (upward) or [0, x]
// (downward), relative to the density at x, for df >= 2.
Extended Log_Scaled_Tail(Extended x, bool upward, std::int32_t df)
{
    const Extended n = static_cast<Extended>(df) / 2.0L - 1.0L;
    // ln f(t)/f(x) at t = x + dir s: n ln(t/x) - (t - x)/2, written as
    // n (log1p(r) - r) - dir s (x - 2n)/(2x) with r = dir s / x, so that
    // neither term is the difference of two large ones.
    const Extended dir = upward ? 1.0L : -1.0L;
    const Extended rate = (x - 2.0L * n) / (2.0L * x);
    const auto g = [n, x, dir, rate](Extended s) {
        const Extended linear = -dir * s * rate;
        if (n == 0)
            return linear;
        return n * Log1p_Minus(dir * s / x) + linear;
    };
    // The density's scale: about sqrt(2 df) wide around its mode.
    const Extended start = std::max<Extended>(1.0L, std::sqrt(std::max<Extended>(n, 1.0L)));
    return Log_Window_Integral(g, start, upward ? std::numeric_limits<Extended>::max() : x);
}

// One degree of freedom: P(X > x) = 2 P(Z > sqrt x), the normal density
// integrated relative to its value at z0 = sqrt x; ln of that integral.
Extended Log_Scaled_Normal_Tail(Extended z0)
{
    const auto g = [z0](Extended s) { return -s * (z0 + s / 2.0L); };
    return Log_Window_Integral(g, 1.0L, std::numeric_limits<Extended>::max());
}

}  // namespace

// The median lies close to df - 2/3.
Extended Chi_Tail_Switch_Point(std::int32_t df)
{
    if (df <= 1)
        return 0.4549364231195724L;  // the median for one degree of freedom
    return static_cast<Extended>(df) - 2.0L / 3.0L;
}

Smaller_Tail Chi_Log_Smaller_Tail_DF(Extended x, std::int32_t df)
{
    const bool upper = x > Chi_Tail_Switch_Point(df);
    if (df <= 1) {
        if (!upper) {
            // Over [-sqrt x, sqrt x], narrower than 1.35: the normal density
            // is smooth there and the plain integral is exact to rounding.
            const Extended r = std::sqrt(x);
            const Extended F = Integrate(Norm_Kernel, -r, r) / std::sqrt(Two_Pi);
            return {std::log(F), false};
        }
        const Extended z0 = std::sqrt(x);
        const Extended log_phi = -x / 2.0L - 0.5L * std::log(Two_Pi);
        return {std::log(2.0L) + log_phi + Log_Scaled_Normal_Tail(z0), true};
    }
    return {Chi_Log_Density_DF(x, df) + Log_Scaled_Tail(x, upper, df), upper};
}

Extended Chi_Log_Upper_Tail(Extended x)
{
    const Smaller_Tail t = Chi_Log_Smaller_Tail_DF(x, Chi_DF);
    if (t.upper)
        return t.log_value;
    return std::log1p(-std::exp(t.log_value));
}

Extended Chi_Upper_Tail(Extended x)
{
    const Smaller_Tail t = Chi_Log_Smaller_Tail_DF(x, Chi_DF);
    const Extended smaller = std::exp(t.log_value);
    return t.upper ? smaller : 1.0L - smaller;
}

Extended Chi_Lower_Tail(Extended x)
{
    const Smaller_Tail t = Chi_Log_Smaller_Tail_DF(x, Chi_DF);
    const Extended smaller = std::exp(t.log_value);
    return t.upper ? 1.0L - smaller : smaller;
}

Extended Chi_Density(Extended x) { return Chk_Exp(Chi_Log_Density(x)); }

Extended Neg_Chi_Density(Extended x) { return -Chi_Density(x); }
