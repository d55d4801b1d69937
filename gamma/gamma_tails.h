// The fast phase of the engine: both tails of the chi-square distribution,
// P(X <= x) = P(a, y) and P(X > x) = Q(a, y), the regularized incomplete
// gamma functions at a = df/2, y = x/2, in logarithms (no tail is too small
// to carry its digits; the tail itself where asked for and it saves the
// logarithm), each with a bound on its error. By region: the power
// series of P, Legendre's continued fraction of Q (evaluated backwards
// between two proved bounds of its tail), a series of Q for small a and y,
// finite sums of Q for whole and half-whole a, and Temme's uniform
// expansion for large a near the transition y ~ a (DiDonato and Morris,
// ACM TOMS 12, 1986; Gautschi, ACM TOMS 5, 1979; Gil, Segura and Temme,
// ACM TOMS 38, 2012). No global state.
#pragma once

#include <limits>

#include "real.h"

enum class Tail_Method {
    Zero,        // x = 0 or infinite: each tail 0 or 1
    Series,      // the power series of P (y below a)
    Fraction,    // the continued fraction of Q (y above a)
    Finite_Sum,  // Q as a finite sum (whole df <= 40, y up to 1000)
    Uniform,     // Temme's expansion (df >= 100, a/2 <= y <= 2a)
    Small_A,     // Q by the series of 1 - P for a < 1 and a <= y < 1
};

struct Fast_Tail {
    Extended log_value;    // ln of the tail asked for (-inf for P at x = 0)
    Extended error;        // bound on |computed - exact| of that logarithm
    Extended log_density;  // ln of the density at x (for x > 0); +inf if not asked for
    // ln(y^a e^-y / Gamma(a + 1)), y = x/2, a = df/2 (+inf if not asked for):
    // x f(x) = a e^log_prefix, so x f(x) / T(x), the slope of ln T in ln x,
    // costs no logarithm more. No error bound is kept for it or the density.
    Extended log_prefix;
    Tail_Method method;
    // x f(x) / T(x) for the tail returned, where the method gives it
    // without logarithms (the finite sums of even df, Temme's expansion for
    // the tail it computes); NaN elsewhere. Given with any `extra`; with
    // Tail_Extra::Slope the prefix is then left out.
    Extended slope = std::numeric_limits<Extended>::quiet_NaN();
    // A bound on its relative error, at most 1e-6 (for the finite sums a few
    // dozen roundings, 64 U; for Temme's expansion B's bound and four more).
    Extended slope_error = 0x1p-58L;
    // The tail itself with a bound on its relative error (to first order),
    // asked for with Tail_Extra::Value, where it comes without a logarithm
    // and an exponential back (Temme's expansion, and the complement of the
    // tail a method computes) and is normal: log_value is then NaN and
    // error infinite. NaN elsewhere, with the logarithm as ever.
    Extended value = std::numeric_limits<Extended>::quiet_NaN();
    Extended value_error = std::numeric_limits<Extended>::infinity();
};

// ln P(X > x) (upper) or ln P(X <= x) for x >= 0 and real df >= 2^-16381
// (twice the smallest normal number, so that df/2 is exact; below it and
// for a df that is not finite the bound is infinite). The error bound is
// absolute on the logarithm, so a relative bound on the tail itself (to
// first order); it is infinite where a method did not settle. The prefix
// costs a logarithm or two more where the method does not need it, the
// density one more: `extra` says which of them are wanted.
// Slope: `slope` where the method gives it, else the prefix. Value: the
// tail itself where the method gives it so (`value`), with the slope where
// free; otherwise as None.
enum class Tail_Extra { None, Slope, Prefix, Density, Value };  // Density: the prefix too
Fast_Tail Fast_Log_Tail(Extended x, Extended df, bool upper,
                        Tail_Extra extra = Tail_Extra::Density);

// The tail itself, not its logarithm, where that is cheaper and in range:
// whole df < 64 (a whole or half-whole), 2^-60 <= x <= 2000. `value` with
// a bound on its relative error (to first order; products of two such
// terms are far below 2^-120), and x f(x) / T(x) with a bound on its
// relative error (NaN and infinite unless want_slope); elsewhere rel_error
// is infinite.
struct Direct_Tail {
    Extended value = 0;
    Extended rel_error = std::numeric_limits<Extended>::infinity();
    Extended slope = 0;
    Extended slope_error = std::numeric_limits<Extended>::infinity();
    // The same bound as scaled value + fixed (value rel_error, but with no
    // division where value is a complement): fixed is 0 unless it is.
    Extended scaled = std::numeric_limits<Extended>::infinity();
    Extended fixed = 0;
};
// Fast_Direct_Tail(x, df, upper, want_slope = true): direct_tail.h.
