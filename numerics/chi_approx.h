// Series and continued-fraction values of the chi-square tails (the
// regularized incomplete gamma functions, in logarithms so that no tail
// underflows), and the quantile they give. They aim searches and bound
// them; no result shown to the user is taken from them.
#pragma once

#include "real.h"

// ln P(X <= x) and ln P(X > x) for Chi_DF degrees of freedom, x > 0.
Extended Chi_Log_Lower(Extended x);
Extended Chi_Log_Upper(Extended x);

// P(X <= x), from the series, to about 15 digits.
Extended Chi_Lower_Approx(Extended x);

// Where the power factor x^(df/2 - 1) of the integrand leaves the extended
// range (infinite for df <= 2).
Extended Chi_Power_Limit();

// The x with P(X > x) = p, 0 < p < 1, to about 15 digits.
Extended Chi_Quantile_Approx(Extended p);

// For the start search: the approximate root of P(X <= x) = target.
Extended Chi_Start_Guess(Extended target);

// Past this whole number the upper tail is below 1e-22: the computed
// distribution function no longer changes but by rounding, so a target it
// has not passed by then it will never pass.
Extended Chi_Search_Limit();
