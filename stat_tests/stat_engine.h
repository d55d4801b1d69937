// The one place the tests from counts call the engine and the arbiter:
// tails of an exact statistic (Ask, certified at any number of digits),
// quantiles as labels, and the side of a tail against an exact number.
#pragma once

#include <cstdint>
#include <optional>

#include "exact_rational.h"
#include "stat_tests.h"

// P(X > x) or P(X <= x) for the exact x, its label of `digits` digits
// correctly rounded (certified = false only where the arbiter reached its
// cap; below_range for a tail below the smallest normal extended number).
P_Value Tail_Of_Exact(const Exact_Rational& x, std::int32_t df, bool upper, int digits);

// The label of `digits` digits of the quantile of the exact probability p
// (upper: P(X > q) = p), or nullopt where the engine gives none (a quantile
// below the extended range, the arbiter's cap).
std::optional<Label> Quantile_Label(const Exact_Rational& p, std::int32_t df, bool upper,
                                    int digits);

// The sign of T(x) - m, T the upper or lower tail, decided by the arbiter
// (0 only where equality is proved); nullopt past its cap.
std::optional<int> Tail_Sign(const Exact_Rational& x, std::int32_t df, bool upper,
                             const Exact_Rational& m);
