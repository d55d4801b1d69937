// The calculation behind the command line and the distribution window: both
// tails and both quantiles of the chi-square distribution for any whole df
// from 1 to 2147483647. The degrees of freedom are an argument (nothing
// here reads or writes Chi_DF), so calculations may run on several threads
// at once. Every value is one whose 9-digit label (Format_General) is the
// correctly rounded label of the exact answer.
#pragma once

#include <cstdint>

#include "real.h"

// P(X <= x) and P(X > x) for x >= 0 (x = 0 gives 0 and 1). Raise Calc_Error
// with Fault::Lower_Too_Small or Fault::Q_Too_Small where the value lies
// below the smallest normal extended number.
Extended Chi2_Lower_Probability(Extended x, std::int32_t df);
Extended Chi2_Upper_Probability(Extended x, std::int32_t df);

// P(a < X <= b) for 0 <= a <= b. Raises Calc_Error with
// Fault::Interval_Too_Small where the value lies below the smallest normal
// extended number (a = b gives 0).
Extended Chi2_Interval_Probability(Extended a, Extended b, std::int32_t df);

// The x with P(X > x) = p and the x with P(X <= x) = p, for 0 < p < 1 down
// to the smallest normal extended number. Raise Calc_Error with
// Fault::Underflow where x lies below the smallest normal extended number
// (only the lower quantile, for tiny p).
Extended Chi2_Upper_Quantile(Extended p, std::int32_t df);
Extended Chi2_Lower_Quantile(Extended p, std::int32_t df);
