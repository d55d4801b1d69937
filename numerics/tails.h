// The two tails of the chi-square distribution with Chi_DF degrees of
// freedom, each to a small relative error however small it is: the density
// at x times the integral of the density relative to its value at x, over a
// window past which the rest is negligible (the density is log-concave for
// df >= 2; for df = 1 the normal density is integrated instead). The tail
// that is the smaller one is integrated; the other is 1 minus it. Measured
// against mpmath: a relative error below 2e-17 for tails above 1e-20; below
// that it grows as |ln tail| 2^-64 (the exponential of a large logarithm),
// to about 3e-15 near the bottom of the extended range.
#pragma once

#include <cstdint>

#include "real.h"

// P(X > x) and P(X <= x) for x > 0. No range error: a tail below the
// extended range comes out as 0 or a denormal.
Extended Chi_Upper_Tail(Extended x);
Extended Chi_Lower_Tail(Extended x);

// The density at x > 0, and its negative (the derivative of the upper tail).
Extended Chi_Density(Extended x);
Extended Neg_Chi_Density(Extended x);

// ln P(X > x), for x > 0: finite however far out x lies.
Extended Chi_Log_Upper_Tail(Extended x);

// ln of the smaller tail for df degrees of freedom given as the argument
// (Chi_DF is not read, so calls may run on several threads at once), and
// whether it is the upper one: the upper tail above about the median, the
// lower one below. The same values, bit for bit, as the functions above.
struct Smaller_Tail {
    Extended log_value;
    bool upper;
};
Smaller_Tail Chi_Log_Smaller_Tail_DF(Extended x, std::int32_t df);

// Where the two tails are about equal, near the median: below it the lower
// tail is the smaller one (and is integrated), above it the upper tail.
Extended Chi_Tail_Switch_Point(std::int32_t df);
