// The fast phase of the engine: both tails of the chi-square distribution,
// P(X <= x) = P(a, y) and P(X > x) = Q(a, y), the regularized incomplete
// gamma functions at a = df/2, y = x/2, in logarithms (no tail is too small
// to carry its digits), each with a bound on its error. By region: the power
// series of P, Legendre's continued fraction of Q (modified Lentz), finite
// sums of Q for small whole and half-whole a, and Temme's uniform expansion
// for large a near the transition y ~ a (DiDonato and Morris, ACM TOMS 12,
// 1986; Gil, Segura and Temme, ACM TOMS 38, 2012). No global state.
#pragma once

#include <cstdint>

#include "real.h"

enum class Tail_Method {
    Zero,        // x = 0: P = 0, Q = 1
    Series,      // the power series of P (y below a)
    Fraction,    // the continued fraction of Q (y above a)
    Finite_Sum,  // Q as a finite sum (df <= 40, y up to 1000)
    Uniform,     // Temme's expansion (df >= 100, a/2 <= y <= 2a)
};

struct Fast_Tail {
    Extended log_value;    // ln of the tail asked for (-inf for P at x = 0)
    Extended error;        // bound on |computed - exact| of that logarithm
    Extended log_density;  // ln of the density at x (for x > 0)
    Tail_Method method;
};

// ln P(X > x) (upper) or ln P(X <= x) for x >= 0 and df >= 1. The error
// bound is a relative bound on the tail itself (to first order); it is
// infinite where a method did not settle.
Fast_Tail Fast_Log_Tail(Extended x, std::int32_t df, bool upper);
