#include "window_label.h"

#include <cmath>
#include <optional>
#include <string>

#include "chi_square.h"
#include "critical_value.h"

namespace {

// How far the window's x may lie from the exact quantile of p as read,
// relative to x. Chi_Critical_Value returns either the root on the
// distribution function when its own bound (see critical_value.cpp)
// already fixes the nine digits, or the root refined on the smaller tail:
// Newton's iteration there stops once a step falls below half the
// solver's tolerance (5e-13 of x), and from a point that close each step
// of the converging iteration leaves at most that step's size of error,
// while the tails' own error (a few 1e-17 relative, multiplied by
// T / (x f(x)), at most about 2 on the side of the smaller tail) moves the
// root far less. Twice the tolerance covers both.
constexpr Extended Solve_Error = 2 * Solver_Tolerance;

// The label one unit in the last digit above a positive finite label.
Label Next_Label(Label label)
{
    std::string& d = label.digits;
    std::size_t k = d.size();
    while (k > 0 && d[k - 1] == '9')
        d[--k] = '0';
    if (k == 0) {
        d[0] = '1';
        ++label.exponent;
    } else {
        ++d[k - 1];
    }
    return label;
}

}  // namespace

Label Window_Label(Extended x, const Decimal& p_typed, std::int32_t df)
{
    constexpr int N = Default_Digits;
    const Exact_Number p = Exact_From_Decimal(p_typed);
    // The typed p lies between the extended neighbours down <= p <= up, and
    // so does p as read: the reading moved the target by at most up - down,
    // which moves the root by that over the density, to first order (the
    // factor 2 covers the second: the density changes by far less than half
    // over so short a distance, wherever the reading leaves digits to show).
    // Near p = 1 that is most of the error: 1 - p keeps fewer digits there.
    const Extended_Bracket read = Bracket_Of(p_typed);
    const Extended reading = read.up == read.down ? 0
                                                  : 2 * (read.up - read.down) /
                                                        std::exp(Chi_Log_Density_DF(x, df)) / x;
    const Extended error = Solve_Error + reading;
    const Exact_Number dof{std::to_string(df), "1"};
    if (std::isfinite(error) && error < 1e-3L) {
        const Extended lo = x * (1 - error);
        const Extended hi = x * (1 + error);
        if (const std::optional<Label> certain = Label_If_Certain(lo, hi, N))
            return *certain;
        // Neighbouring labels at the ends leave one midpoint m between
        // them: P(X > x) falls with x, so the root lies above m exactly
        // when P(X > m) > p; a root on m itself rounds away from zero, up.
        const Label below = Label_Of_Extended(lo, N);
        const Label above = Label_Of_Extended(hi, N);
        if (Next_Label(below) == above)
            return Arbiter_Tail_Sign(Midpoint_Above(below), dof, true, p) >= 0 ? above : below;
    }
    // Wider than one midpoint: the arbiter's own quantile.
    return Arbiter_Quantile_Label(p, dof, true, false, N);
}
