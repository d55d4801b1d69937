// The number type of every calculation: the x87 80-bit extended format,
// 64-bit significand, round to nearest. Results are reproduced to the last
// bit, so nothing here may be compiled with value-changing math flags.
#pragma once

#include <limits>

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must be the 80-bit format with a 64-bit significand");
static_assert(std::numeric_limits<Extended>::max_exponent == 16384);

// A real function of one real variable, with no context: parameters such
// as the degrees of freedom live at module level.
using TRealFunc = Extended (*)(Extended);
