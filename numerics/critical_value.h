// The chi-square critical value: the x with P(X > x) = p for Chi_DF degrees
// of freedom. Newton's iteration on the distribution function, and for very
// small p on the upper tail itself, each the integral of the density.
#pragma once

#include "real.h"
#include "solver.h"

inline constexpr Extended Solver_Tolerance = 1e-12L;

// Below this p the value comes from the upper tail (see the source).
inline constexpr Extended Upper_Tail_Below = 1e-8L;

// How Newton_Raphson is aimed at P(X <= x) = target for Chi_DF degrees of
// freedom: the series quantile as the guess, the series distribution
// function as the approximation, and the search's limit.
Solve_Options Chi_Solve_Options();

// Requires 0 < p, 1 - p < 1 and Chi_DF >= 1. Raises Calc_Error.
Extended Chi_Critical_Value(Extended p, Solve_Trace* trace = nullptr);
