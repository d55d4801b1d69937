// The tails and the density for a large a = df/2 in ball arithmetic, by
// methods whose terms do not cancel however large a is: near the mode
// Temme's uniform expansion with a proved remainder, away from it the
// series of P and the asymptotic series of Gamma(a, y), each with the
// prefix y^a e^-y / Gamma(a + 1) = e^(-z^2) / (sqrt(2 pi a) Gamma*(a)),
// z^2 = a (mu - ln(1 + mu)) taken from mu itself, and ln Gamma*(a) from its
// Stirling series. The point is given as lambda = y / a and mu = lambda - 1,
// each a ball of its own relative accuracy (from the exact rationals, or
// from u = ln lambda in the root's search), so that neither is ever taken
// as the difference of two numbers near a.
#pragma once

#include "arb_api.h"

// a = df / 2 from which the arbiter takes these methods: 2^20 (see
// large_df_tails.cpp for why).
bool Is_Large_Df(const fmpq_t df);

// ln P(a, y) or ln Q(a, y), y = a lambda > 0. A ball that contains the
// exact value; wider (or infinite) at a too low precision.
void Large_Log_Tail(arb_t res, const arb_t a, const arb_t lambda, const arb_t mu, bool upper,
                    slong prec);

// ln f(x) for x = 2 a lambda: f(x) = e^(-z^2) / (2 lambda sqrt(2 pi a) Gamma*(a)).
void Large_Log_Density(arb_t res, const arb_t a, const arb_t lambda, const arb_t mu, slong prec);

// ln(y^a e^-y / Gamma(a)) = ln(x f(x)): the tails' slope in ln x is -+ that
// over T.
void Large_Log_Slope_Numerator(arb_t res, const arb_t a, const arb_t mu, const arb_t lambda,
                               slong prec);

// ln Gamma*(a) = ln Gamma(a) - (a - 1/2) ln a + a - ln(2 pi)/2 by its
// Stirling series (for tests too).
void Log_Gamma_Star(arb_t res, const arb_t a, slong prec);

// The Taylor coefficients f_0 .. f_(count-1) of f(zeta) = zeta / (nu - 1)
// (balls, absolute radius about 2^-prec), kept per thread.
arb_srcptr Temme_F_Coefficients(slong count, slong prec);
