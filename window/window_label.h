// The calculator's label of its critical value: the nine digits nearest to
// the exact quantile of p as typed. The window's own calculation gives x for
// p as read into extended precision; where x lies too near a rounding
// midpoint for its error (and the reading's) to tell the side, the arbiter
// decides it.
#pragma once

#include <cstdint>

#include "arbiter.h"
#include "label.h"
#include "real.h"
#include "typed_number.h"

// x from Chi_Critical_Value for p as read from the decimal typed, and df
// degrees of freedom. Raises Calc_Error(Fault::Undecided)
// only if the arbiter reaches its cap.
Label Window_Label(Extended x, const Decimal& p_typed, std::int32_t df);
