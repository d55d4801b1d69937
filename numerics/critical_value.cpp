#include "critical_value.h"

#include <cmath>
#include <limits>

#include "chi_approx.h"
#include "chi_square.h"
#include "fp_checks.h"
#include "integrate.h"

namespace {

// The distribution function is an integral from 0 and its computed values
// fall short of or exceed the exact ones by up to about 2e-16 (the weights
// sum to 2 - 1e-18, and the normalising factors carry the rounding of a few
// thousand products). Solving F(x) = 1 - p, that is an error of 2e-16 in
// p, harmless while p is large. Checked against 25-digit quantiles for df
// from 1 to 2800, the values shown are right to 9 digits for every p from
// 1e-8 up, and off by one in the 9th digit at 2e-9 (df 2700) and 1e-9 (df
// 500 and 2000); also, below about 2e-9 Newton's iteration no longer
// settles for large df and the bisection fallback takes seconds. So from
// Upper_Tail_Below down the upper tail is solved directly, where the
// weights' shortfall costs a relative 1e-18 of p instead of an absolute
// one.

// Answers below this are found on relative tests alone.
constexpr Extended Tiny_Answer = 1e-14L;

// ln(largest extended value): exp of more overflows.
const Extended Log_Max = std::log(std::numeric_limits<Extended>::max());

// The tail's mass beyond the integration window, relative to the whole:
// e^-50. The density is log-concave, so past x it decays at least as fast
// as e^(-s (t - x)) with s the decay rate at x.
constexpr Extended Window_Decays = 50.0L;

// True when P(X <= x) = target has its solution below Tiny_Answer.
bool Answer_Is_Tiny(Extended target) { return Cum_Chi_Dist(Tiny_Answer) > target; }

Extended Solve_Upper_Tail(Extended p, Solve_Trace& t);

// The derivative of the upper tail.
Extended Neg_Chi_Density(Extended x) { return -Chk_Exp(Chi_Log_Density(x)); }

}  // namespace

Extended Upper_Chi_Tail(Extended x)
{
    // The kernels are scaled to 1 at the lower limit, so that the
    // integrator's absolute test (1e-14) does not accept pieces of a tail
    // that is itself far below 1e-14.
    const Extended density = Chk_Exp(Chi_Log_Density(x));
    if (Chi_DF <= 1) {
        // P(X > x) = 2 P(Z > sqrt x) = f(x) * 2 sqrt x * integral of phi(z)/phi(z0).
        const Extended z0 = std::sqrt(x);
        const auto scaled_norm = [z0](Extended z) {
            return Chk_Exp(-((z - z0) * (z + z0)) / 2.0L);
        };
        const Extended I = Integrate_Split(scaled_norm, z0, z0 + Window_Decays / z0);
        return density * 2.0L * z0 * I;
    }
    const Extended a = Chi_Half_DF() - 1.0L;
    const Extended decay = 0.5L - a / x;
    // f(t)/f(x) for the chi-square density.
    const auto scaled_chi = [a, x](Extended t) {
        return Chk_Exp(a * std::log(t / x) - (t - x) / 2.0L);
    };
    const Extended I = Integrate_Split(scaled_chi, x, x + Window_Decays / decay);
    return density * I;
}

Solve_Options Chi_Solve_Options()
{
    Solve_Options options;
    options.guess = Chi_Start_Guess;
    options.limit = Chi_Search_Limit();
    options.approx = Chi_Lower_Approx;
    return options;
}

Extended Chi_Critical_Value(Extended p, Solve_Trace* trace)
{
    Solve_Trace local;
    Solve_Trace& t = trace ? *trace : local;
    if (p < Upper_Tail_Below)
        return Solve_Upper_Tail(p, t);

    const Extended target = 1.0L - p;
    Solve_Options options = Chi_Solve_Options();
    // Bracket ends and iterates of a solution below 1e-14 are positive and
    // their sum falls under the absolute floor long before they agree; the
    // relative tests alone then give the digits. (1 - p is exact, but the
    // typed p itself rounds by up to 2^-65, so beyond p = 1 - 1e-9 fewer
    // than 9 digits of 1 - p survive the input.)
    if (Answer_Is_Tiny(target))
        options.absolute_floor = 0;
    Extended x;
    Newton_Raphson(x, Cum_Chi_Dist, DCum_Chi_Dist, target, Solver_Tolerance, options, &t);
    return x;
}

namespace {

Extended Solve_Upper_Tail(Extended p, Solve_Trace& t)
{
    t = Solve_Trace{};
    // The errors of the calculation on the distribution function stay as
    // they were: its first evaluation, at 2, fails for every df whose
    // normalising factor is out of range, and its start search fails where
    // the power factor overflows before the target is passed. That can only
    // happen where the power factor leaves the range below the search's
    // limit; and it does not happen when F is past the target, without an
    // error, at some whole number (every smaller one is then free of the
    // overflow too, and the search stops at one of them). Only when neither
    // settles it is the search itself made.
    Cum_Chi_Dist(2.0L);
    const Solve_Options options = Chi_Solve_Options();
    const Extended limit = options.limit;
    const Extended a = Chi_Half_DF() - 1.0L;
    const Extended target = 1.0L - p;
    if (a > 0 && a * std::log(limit + 1.0L) > Log_Max - 1.0L) {
        auto passed_at = [&](Extended k) {
            ++t.f_calls;
            return Cum_Chi_Dist(k) > target;
        };
        bool passed = false;
        // Near the quantile, and at the highest whole number below the
        // overflow, where F is largest.
        const Extended k = std::ceil(Chi_Quantile_Approx(p));
        if (k >= 2 && k <= limit) {
            try {
                passed = passed_at(k);
            } catch (const Calc_Error&) {
            }
        }
        for (Extended top = std::min(limit, std::ceil(Chi_Power_Limit()) + 1); !passed && top >= 2;
             top -= 1) {
            try {
                passed = passed_at(top);
                break;
            } catch (const Calc_Error&) {
            }
        }
        if (!passed) {
            Extended F_k;
            try {
                Find_Start(Cum_Chi_Dist, target, options, F_k, &t.f_calls);
            } catch (const Calc_Error& e) {
                if (e.kind() != Fault::P_Too_Small)
                    throw;
            }
        }
    }

    // Newton's iteration on P(X > x) = p from the series value of the
    // quantile; the density is the derivative, with the sign turned. Half
    // the tolerance, as the test compares the step with the sum of two
    // iterates: the step must be below Solver_Tolerance relative.
    Extended x = Chi_Quantile_Approx(p);
    t.start = x;
    if (Newton_Iterate(x, Upper_Chi_Tail, Neg_Chi_Density, p, Solver_Tolerance / 2, 0, nullptr,
                       t))
        return x;
    // Not settled: bisection on a bracket around the last iterate.
    Extended lo = x, hi = x;
    do
        lo *= 0.99L;
    while (!(Upper_Chi_Tail(lo) > p));
    do
        hi *= 1.01L;
    while (!(Upper_Chi_Tail(hi) < p));
    t.bisected = true;
    t.lo = lo;
    t.hi = hi;
    Bisection(Upper_Chi_Tail, x, -1, p, lo, hi, Solver_Tolerance, 0, &t.bisection_steps);
    return x;
}

}  // namespace
