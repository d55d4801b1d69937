// The upper-tail probability P(X > x) of the chi-square distribution with
// Chi_DF degrees of freedom: the inverse direction of the critical value,
// for an observed statistic x.
#pragma once

#include "real.h"

// P(X > x) for x >= 0 and Chi_DF >= 1. Raises Calc_Error with
// Fault::Q_Too_Small where the value is below the smallest normal extended
// number.
Extended Upper_Tail_Probability(Extended x);
