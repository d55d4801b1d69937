// The chi-square critical value: the x with P(X > x) = p for Chi_DF degrees
// of freedom, by Newton's iteration on the distribution function.
#pragma once

#include "real.h"
#include "solver.h"

inline constexpr Extended Solver_Tolerance = 1e-12L;

// Requires 0 < p, 1 - p < 1 and Chi_DF >= 1. Raises Calc_Error.
Extended Chi_Critical_Value(Extended p, Solve_Trace* trace = nullptr);
