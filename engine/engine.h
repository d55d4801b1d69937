// The calculation behind the command line and the distribution window: both
// tails, intervals, both quantiles and the density of the chi-square
// distribution for any real df > 0, each answer's label correctly rounded to
// any number of digits (question.h, the interface). Nothing here reads or
// writes Chi_DF, so calculations may run on several threads at once.
#pragma once

#include <cstdint>

#include "question.h"
#include "real.h"

// The former interface, for the faces not yet moved to Ask: each asks the
// 9-digit question of its extended arguments (taken as exact) and returns an
// extended value whose Format_General text is the answer's label: the fast
// phase's value where it prints so, else a value a relative 1e-16 beside the
// rounding midpoint on the label's side. Faults are raised as Calc_Error.
//
// P(X <= x) and P(X > x) for x >= 0 (x = 0 gives 0 and 1): Fault::Lower_Too_Small
// or Fault::Q_Too_Small below the smallest normal extended number.
Extended Chi2_Lower_Probability(Extended x, std::int32_t df);
Extended Chi2_Upper_Probability(Extended x, std::int32_t df);

// P(a < X <= b) for 0 <= a <= b (a = b gives 0): Fault::Interval_Too_Small
// below the smallest normal extended number.
Extended Chi2_Interval_Probability(Extended a, Extended b, std::int32_t df);

// The x with P(X > x) = p and the x with P(X <= x) = p, for 0 < p < 1 down
// to the smallest normal extended number: Fault::Underflow where x lies below
// the smallest normal extended number (only the lower quantile, for tiny p).
Extended Chi2_Upper_Quantile(Extended p, std::int32_t df);
Extended Chi2_Lower_Quantile(Extended p, std::int32_t df);
