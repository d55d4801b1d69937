// The one place the tests from counts call the engine: tails of an exact
// statistic or of one known within a bracket, and the quantiles. A tail of
// an exact statistic x is decided from the two extended values around x:
// the tail is monotone in x, so when the engine's labels at both agree the
// label of the tail at x is that same label.
#pragma once

#include <cstdint>

#include "exact_rational.h"
#include "stat_tests.h"

P_Value Tail_Of_Exact(const Exact_Rational& x, std::int32_t df, bool upper, int digits);
// The statistic lies in [lo, hi] (0 <= lo <= hi).
P_Value Tail_Of_Bracket(Extended lo, Extended hi, std::int32_t df, bool upper, int digits);
Extended Upper_Quantile(Extended p, std::int32_t df);
Extended Lower_Quantile(Extended p, std::int32_t df);
