#include "critical_value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "chi_approx.h"
#include "chi_square.h"
#include "fp_checks.h"
#include "tails.h"

namespace {

// Two solves, each Newton's iteration on an integral of the density:
//
// On the distribution function, F(x) = 1 - p (the calculation as first
// designed). F is an integral from 0, and its computed values lie within
// about 2e-16 of the exact ones (F_Error below allows 1e-15); the target
// 1 - p is rounded by up to 2^-65 on top. The error of the root is then at
// most (F_Error + 2^-65) / f(x) plus what the iteration left: less than
// its last step, below the tolerance (2e-12 relative; the bisection's
// bracket is narrower than its tolerance). Where the noise of F stopped the
// steps instead, that noise is a bias that changes by far less than F_Error
// between the last iterates (2e-17 between whole numbers, tail_windows.tsv),
// so the last step solved F + bias = 1 - p, and the first term bounds what
// it left. The bound is tiny where f(x) is large and grows as p / f(x) ~ 1 /
// hazard rate when p is small: from about 1e-12 relative at p = 1e-6 to
// 1e-10 near p = 1e-8, and without bound where F itself is tiny (p near 1),
// where also the integrator's absolute stop takes pieces unchecked.
//
// On a tail, the smaller one (tails.h): P(X > x) = p for p <= 1/2 and
// P(X <= x) = 1 - p (exact for p >= 1/2) above, each computed to a relative
// error below 2e-17 for tails above 1e-20 (measured against upper_tail.tsv),
// which makes the root's relative error smaller still (divided by
// x f(x) / tail, at least 1/2 for the lower tail near 0).
//
// So the distribution function's root is kept wherever the whole interval
// its bound allows rounds to the same nine digits: then its label is
// certainly the right one. Otherwise it is refined by the tail solve from
// where it stands, and the label is as right as the tail allows: wrong only
// where the exact quantile lies within about 1e-17 of a rounding midpoint.
// Below Upper_Tail_Below the distribution function cannot settle at all for
// large df (its error exceeds the tolerance), and the tail is solved from
// the series quantile instead.
constexpr Extended F_Error = 1e-15L;

// Where 1 - p is below this, F is so small that its absolute bound says
// nothing; the tail decides.
constexpr Extended Tiny_Target = 1e-6L;

// Answers below this are found on relative tests alone.
constexpr Extended Tiny_Answer = 1e-14L;

// ln(largest extended value): exp of more overflows.
const Extended Log_Max = std::log(std::numeric_limits<Extended>::max());

// True when P(X <= x) = target has its solution below Tiny_Answer.
bool Answer_Is_Tiny(Extended target) { return Cum_Chi_Dist(Tiny_Answer) > target; }

Extended Solve_Upper_Tail(Extended p, Solve_Trace& t);
Extended Solve_On_Tail(Extended x, Extended p, Solve_Trace& t);

// True when every value within bound of x shows the same nine digits.
bool Label_Is_Certain(Extended x, Extended bound)
{
    if (!std::isfinite(bound))
        return false;
    char lo[40], hi[40];
    std::snprintf(lo, sizeof lo, "%.8Le", x - bound);
    std::snprintf(hi, sizeof hi, "%.8Le", x + bound);
    return std::strcmp(lo, hi) == 0;
}

}  // namespace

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
    // Steps that F's own error makes meaningless end the iteration.
    options.noise = F_Error;
    Extended x;
    Newton_Raphson(x, Cum_Chi_Dist, DCum_Chi_Dist, target, Solver_Tolerance, options, &t);

    const Extended bound = target < Tiny_Target ? std::numeric_limits<Extended>::infinity()
                                                : (F_Error + 0x1p-65L) / DCum_Chi_Dist(x) +
                                                      2.0L * Solver_Tolerance * x;
    if (Label_Is_Certain(x, bound))
        return x;
    Solve_Trace refine;
    x = Solve_On_Tail(x, p, refine);
    t.refined = true;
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

    // From the series value of the quantile.
    t.start = Chi_Quantile_Approx(p);
    return Solve_On_Tail(t.start, p, t);
}

// Newton's iteration from x on the smaller tail: P(X > x) = p, the density
// with its sign turned as the derivative, or P(X <= x) = 1 - p. Half the
// tolerance, as the test compares the step with the sum of two iterates:
// the step must be below Solver_Tolerance relative.
Extended Solve_On_Tail(Extended x, Extended p, Solve_Trace& t)
{
    const bool upper = p <= 0.5L;
    const TRealFunc F = upper ? Chi_Upper_Tail : Chi_Lower_Tail;
    const TRealFunc dF = upper ? Neg_Chi_Density : Chi_Density;
    const Extended target = upper ? p : 1.0L - p;
    const int dir = upper ? -1 : 1;
    // The start lies close to the root, but a step from where the tail is
    // flat could still leave the range; the bracket, narrowed by every
    // value of the tail, keeps the steps inside.
    Bracket bracket{0, std::numeric_limits<Extended>::max(), dir};
    if (Newton_Iterate(x, F, dF, target, Solver_Tolerance / 2, 0, nullptr, t, 0, &bracket))
        return x;
    // Not settled: bisection on a bracket around the last iterate.
    Extended lo = x, hi = x;
    do
        lo *= 0.99L;
    while (!(dir * (F(lo) - target) < 0));
    do
        hi *= 1.01L;
    while (!(dir * (F(hi) - target) > 0));
    t.bisected = true;
    t.lo = lo;
    t.hi = hi;
    Bisection(F, x, dir, target, lo, hi, Solver_Tolerance, 0, &t.bisection_steps);
    return x;
}

}  // namespace
