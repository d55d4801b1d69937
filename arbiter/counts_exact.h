// The likelihood-ratio statistic G in ball arithmetic, and Fisher's exact
// test on a table of counts, in exact integer arithmetic:
// every table with the observed margins weighted by its hypergeometric
// probability (for 2 x 2 the recurrence of consecutive probabilities, for
// r x c a walk over all tables, Mehta and Patel's problem without their
// network's pruning). The two-sided p-value sums the tables no more
// probable than the observed one, with the relative tolerance 1e-7 that
// R's fisher.test allows the comparison; the one-sided ones (2 x 2) are
// P(X <= a) ("less") and P(X >= a) ("greater") for the top-left count a.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "exact_rational.h"

struct Fisher_Exact {
    Exact_Rational two_sided;
    std::optional<Exact_Rational> less;     // 2 x 2 only
    std::optional<Exact_Rational> greater;  // 2 x 2 only
};

// Work is counted in steps (a machine-word operation on a big integer for
// 2 x 2, a table visited for r x c), so whether a test is computed does not
// depend on the machine's speed. About a second's work at the default (a 3 x 4 table of 300 counts
// visits 5e6 tables in 0.9 s).
inline constexpr std::int64_t Fisher_Default_Steps = 5'000'000;

// counts row by row, rows x cols (each >= 2), no row or column of total 0.
// nullopt when the work would exceed max_steps (nothing else is refused).
std::optional<Fisher_Exact> Fisher_Exact_Test(const std::vector<std::int64_t>& counts, int rows,
                                              int cols,
                                              std::int64_t max_steps = Fisher_Default_Steps);

// G = 2 sum O ln(O / E) over the cells (0 ln 0 = 0), O the observed counts
// and E the exact expected ones (both positive where O > 0), enclosed in Arb
// balls at `bits` of working precision: lo <= G <= hi, both exact
// rationals, lo >= 0 (G >= 0 when the O and the E have the same sum, Gibbs's
// inequality). The enclosure narrows as `bits` grows; where every O equals
// its E it is exactly [0, 0].
struct G_Enclosure {
    Exact_Rational lo;
    Exact_Rational hi;
};
G_Enclosure Likelihood_Ratio_Enclosure(const std::vector<std::int64_t>& observed,
                                       const std::vector<Exact_Rational>& expected, long bits);
