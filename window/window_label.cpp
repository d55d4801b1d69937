#include "window_label.h"

#include <optional>
#include <string>

#include "critical_value.h"
#include "typed_number.h"

namespace {

// How far the window's x may lie from the exact quantile, relative to x.
// Chi_Critical_Value returns either the root on the distribution function
// when its own bound (see critical_value.cpp) already fixes the nine
// digits, or the root refined on the smaller tail: Newton's iteration there
// stops once a step falls below half the solver's tolerance (5e-13 of x),
// and from a point that close each step of the converging iteration leaves
// at most that step's size of error, while the tails' own error (a few
// 1e-17 relative, multiplied by T / (x f(x)), at most about 2 on the side
// of the smaller tail) moves the root far less. Twice the tolerance
// covers both. Where no rounding midpoint lies within it the digits of x
// are those of the exact root; otherwise the arbiter tells the side.
constexpr Extended Window_Error = 2 * Solver_Tolerance;

}  // namespace

Label Window_Label(Extended x, const Exact_Number& p, std::int32_t df)
{
    constexpr int N = Default_Digits;
    const Extended lo = x * (1 - Window_Error);
    const Extended hi = x * (1 + Window_Error);
    if (const std::optional<Label> certain = Label_If_Certain(lo, hi, N))
        return *certain;
    // The interval is 4e-12 of x wide, far narrower than the 1e-9 between
    // nine-digit midpoints: its ends' labels are neighbours with one
    // midpoint m between them. P(X > x) falls with x, so the root lies
    // above m exactly when P(X > m) > p; a root on m itself rounds away
    // from zero, up.
    const Label below = Label_Of_Extended(lo, N);
    const Label above = Label_Of_Extended(hi, N);
    const Exact_Number m = Midpoint_Above(below);
    const Exact_Number dof{std::to_string(df), "1"};
    return Arbiter_Tail_Sign(m, dof, true, p) >= 0 ? above : below;
}
