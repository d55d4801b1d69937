// The arbiter: ball arithmetic with rigorous error bounds (Arb) deciding
// what the fast phase's bounds leave open, and computing answers to any
// number of correct digits. Every function raises its working precision
// step by step (Ziv's strategy) until the answer is certain, under a cap on
// precision and time; past the cap it raises Calc_Error(Fault::Undecided)
// rather than guess. Arb's types never appear here: numbers come in as
// exact rationals (decimal integer strings), so the number as typed is
// taken exactly. No answer depends on an earlier call: the one state kept
// is each thread's cache of the large-df expansion's coefficients (balls of
// the exact rationals, made again at a higher precision when one is asked),
// so any thread may call at once.
#pragma once

#include <string>

#include "label.h"
#include "real.h"

// numerator / denominator, both decimal integers ("-" allowed on the
// numerator only), denominator > 0: "5" / "100" is 0.05 exactly.
struct Exact_Number {
    std::string numerator = "0";
    std::string denominator = "1";
};

// The exact value of an extended number (finite), as m / 2^k.
Exact_Number Exact_From_Extended(Extended v);

struct Arbiter_Limits {
    long max_precision_bits = 1L << 17;  // where the steps stop
    double max_seconds = 20;             // wall time for one call
};

// What is asked: T is P(X <= x) (lower) or P(X > x) (upper) for a chi-square
// variable with df > 0 (real) degrees of freedom, x >= 0.
//
// Signs, -1, 0 or +1 (0 only where equality is proved, as at x = 0):
//   T(x) - m                      a probability's side of a midpoint m, and,
//                                 with x = m, a quantile's: the root of
//                                 T(x) = p lies above m where the sign of
//                                 T(m) - p says so (T falls or rises with x)
//   ln T(x) - m                   the same on the log scale
//   P(a < X <= b) - m, ln of it   intervals
int Arbiter_Tail_Sign(const Exact_Number& x, const Exact_Number& df, bool upper,
                      const Exact_Number& m, bool log_scale = false,
                      const Arbiter_Limits& limits = {});
int Arbiter_Interval_Sign(const Exact_Number& a, const Exact_Number& b, const Exact_Number& df,
                          const Exact_Number& m, bool log_scale = false,
                          const Arbiter_Limits& limits = {});

// Correctly rounded labels of `digits` significant digits (1 to 100):
// T(x) or ln T(x); P(a < X <= b) or its logarithm; the density f(x) or
// ln f(x) (x = 0 gives the limit: infinite for df < 2, 1/2 for df = 2, 0
// above); the quantile, the x with T(x) = p, or with ln T(x) = p when
// log_p (p then is the logarithm, < 0).
Label Arbiter_Tail_Label(const Exact_Number& x, const Exact_Number& df, bool upper, bool log_scale,
                         int digits, const Arbiter_Limits& limits = {});
Label Arbiter_Interval_Label(const Exact_Number& a, const Exact_Number& b, const Exact_Number& df,
                             bool log_scale, int digits, const Arbiter_Limits& limits = {});
Label Arbiter_Density_Label(const Exact_Number& x, const Exact_Number& df, bool log_scale,
                            int digits, const Arbiter_Limits& limits = {});
Label Arbiter_Quantile_Label(const Exact_Number& p, const Exact_Number& df, bool upper, bool log_p,
                             int digits, const Arbiter_Limits& limits = {});

// An enclosure of ln T(x) for extended x and df, to about `bits` bits: the
// midpoint and a radius with |ln T - mid| <= radius, each rounded outward
// to extended. For the verification of the fast phase's bounds.
struct Log_Tail_Enclosure {
    Extended mid;
    Extended radius;
};
Log_Tail_Enclosure Arbiter_Log_Tail(Extended x, Extended df, bool upper, long bits = 256);
