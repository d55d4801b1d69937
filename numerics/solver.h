// Inverting an increasing function: Newton's iteration for F(x) = Target,
// started at the first whole number k >= 2 with F(k) > Target, with a
// restart by bisection on a self-found bracket when 20 steps do not settle.
#pragma once

#include <functional>
#include <limits>
#include <string>

#include "calc_error.h"
#include "real.h"

// What the solver needs of the user interface: one message, and a request
// that the application end. The window installs them; without a host the
// message goes to standard error and the request is ignored.
struct Bisection_Host {
    std::function<void(const std::string&)> show_message;
    std::function<void()> request_termination;
};
void Set_Bisection_Host(Bisection_Host host);

inline constexpr Extended Absolute_Floor = 1e-14L;

// The guided start search takes a value this far below the target as proof
// that no smaller whole number is past it. That needs the computed F to
// rise by less than this between any two points where the exact one does
// not: the chi-square distribution function as computed here carries a
// bias of up to 2e-16 that changes slowly with x (largest for large df),
// and the rise of its error between whole numbers was measured at under
// 2e-17 against 25-digit values, so the margin covers twice the whole error
// and twenty times its rise.
//
// A target below the margin itself (p within 4e-16 of 1) calls for a
// relative one: where the search has to look above 2 for such a target,
// F(2) is tiny, which takes 20 or more degrees of freedom, and there the
// unnormalised integral is far above the integrator's absolute floor, so
// the computed F is right to about 1e-15 relative however small it is.
// The margin is then a billionth of the target.
inline constexpr Extended Rounding_Margin = 4e-16L;
inline constexpr Extended Relative_Margin = 1e-9L;

// How the start point is found, and when iterates are close enough.
// Without a guess every whole number from 2 upward is tried; with one, the
// search starts near guess(Target) and reaches the same point with few
// evaluations. No whole number beyond limit is tried: the search then fails
// with Fault::P_Too_Small. Two iterates, or bracket ends, whose magnitudes sum
// to less than absolute_floor count as converged; 0 leaves the relative
// tests alone.
// An approximation of F, if given, must be within a small fraction of
// Approx_Margin of it; a whole number where it lies that far below the
// target is known to be safe without evaluating F.
inline constexpr Extended Approx_Margin = 1e-6L;

struct Solve_Options {
    TRealFunc guess = nullptr;
    Extended limit = std::numeric_limits<Extended>::infinity();
    Extended absolute_floor = Absolute_Floor;
    TRealFunc approx = nullptr;
    Extended noise = 0;  // see Newton_Iterate
};

// What a solve did, for tests and the benchmark.
struct Solve_Trace {
    Extended start = 0;    // the start point k
    int newton_steps = 0;  // steps taken (20 when Newton gave up)
    bool bisected = false;
    Extended lo = 0, hi = 0;  // the bisection bracket
    int bisection_steps = 0;
    long f_calls = 0;      // evaluations of F (the start search included)
    bool refined = false;  // the result was refined on a tail (see Chi_Critical_Value)
};

// The first whole number k >= 2 with F(k) > Target; F_k receives F(k). An
// error raised by F at that k (and not before) is raised here.
Extended Find_Start(TRealFunc F, Extended Target, const Solve_Options& options, Extended& F_k,
                    long* f_calls = nullptr);

void Newton_Raphson(Extended& X, TRealFunc F, TRealFunc dF, Extended Target, Extended Tol,
                    const Solve_Options& options = {}, Solve_Trace* trace = nullptr);

// Newton's steps X <- X + (Target - F(X)) / dF(X) from the given X, at most
// Newton_Steps of them; a step that leaves the positive half-line is
// replaced by halving. True, with X the result, when two iterates differ by
// less than Tol times the sum of their magnitudes or that sum is below
// Floor. F_X, if given, is F at the starting X. Steps and evaluations of F
// are added to the trace.
// Where F is known only to within Noise, a step shorter than twice
// Noise / |dF(X)| is as close as F can tell, and ends the steps too (0:
// never).
//
// With a bracket the iteration is safeguarded, for starts that may lie far
// from the root: each value of F narrows the bracket, and a step that would
// leave it, or a slope that is 0 or not finite, is replaced by a step to the
// bracket's middle. So no iterate leaves the region where F carries
// information, however flat F is at the start. Without one, the steps are
// the plain ones above, for starts already close to the root.
struct Bracket {
    Extended lo, hi;  // lo < root < hi
    int dir;          // +1: F rises through Target, -1: it falls
};
inline constexpr int Newton_Steps = 20;
bool Newton_Iterate(Extended& X, TRealFunc F, TRealFunc dF, Extended Target, Extended Tol,
                    Extended Floor, const Extended* F_X, Solve_Trace& trace, Extended Noise = 0,
                    Bracket* bracket = nullptr);

// Dir is +1 for an increasing F, -1 for a decreasing one; Lo and Hi should
// bracket the solution.
void Bisection(TRealFunc F, Extended& Root, int Dir, Extended Target, Extended Lo, Extended Hi,
               Extended Tol, Extended Floor = Absolute_Floor, int* steps = nullptr);
