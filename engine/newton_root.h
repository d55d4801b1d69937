// Newton's step from a point of the quantile's iteration (engine.cpp), with
// a bound of its own, so that a start close enough needs one evaluation of
// the tail.
#pragma once

#include "real.h"

struct Fast_Root {
    Extended x, bound;  // x and a relative bound on its error (infinite if none)
};

// The iteration solves g(x) = ln T(x) - ln t = 0 for the chi-square tail T
// of a = df/2. At the point x: g~ = g + delta computed (|delta| <= e, the
// errors of ln T and ln t, plus the difference's rounding), the slope g'~ =
// g'(1 + sigma) (|sigma| <= s_err: slope_error, a proved bound on that of
// x f/T, and two roundings for s / x), bend = g''/g' as computed at x, and the root x*
// within dist of x.
// Taylor's theorem, 0 = g(x*) = g + g'(x* - x) + R, |R| <= sup|g''| d^2 / 2
// (d = |x* - x| <= dist), gives x* - x = -(g + R)/g', so the Newton point
// x_N = x - g~/g'~ has
//   x* - x_N = (delta - sigma g - R (1 + sigma)) / g'~.
// On the interval, g'' = g' bend with bend = (a - 1)/xi - 1/2 - g'(xi)
// (Fast_Quantile). With B = sup|bend| there and B dist <= 0.005, |g'(xi)|
// <= e^0.005 |g'(x)| <= 1.006 |g'(x)|, and bend' = -(a - 1)/xi^2 - g' bend
// gives B <= |bend(x)| + dist (|a - 1|/(x - dist)^2 + 1.006 |g'(x)| B), so
//   B <= (|bend(x)| + dist |a - 1|/(x - dist)^2) / (1 - 1.006 dist |g'(x)|)
// (the set of radii within which that holds is closed, and open while B
// dist < 0.005, so it holds out to dist); |bend(x)| is the computed one
// plus its roundings and the slope's error, (s_err + 8U) times its terms.
// Then |R (1 + sigma)| / |g'~| <= 0.51 B dist^2, and the step's division
// and the subtraction round once each (U of |step| and of |x_N|); 1.01
// covers the products of small terms. An infinite bound where the premises
// fail.
Fast_Root Newton_Root(Extended x, Extended g, Extended slope, Extended bend, Extended dist,
                      Extended e, Extended slope_error, Extended a);
