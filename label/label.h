// An answer as it is shown: the first N significant decimal digits of the
// exact value, correctly rounded (to nearest; an exact tie, possible only
// for exact rational answers, away from zero), and its decimal exponent.
// One type for every face and every number of digits; one formatter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "real.h"

struct Label {
    enum class Kind { Finite, Zero, Infinity };
    Kind kind = Kind::Zero;
    bool negative = false;
    // Exactly N digits, the first nonzero, trailing zeros kept (the
    // formatter drops them): "384145882" for 3.84145882 at N = 9.
    std::string digits;
    // The value is 0.d1 d2 ... dN x 10^exponent (3.84145882: exponent 1).
    std::int64_t exponent = 0;

    friend bool operator==(const Label&, const Label&) = default;
};

inline constexpr int Min_Digits = 1;
inline constexpr int Max_Digits = 100;
inline constexpr int Default_Digits = 9;

// The label written in the result format's layout with N = digits.size():
// trailing zeros dropped; fixed notation for 0.0001 <= |v| < 10^N, otherwise
// d.ddd...E-n (no plus sign, no leading zeros in the exponent); `sep` the
// decimal separator ("" stands for "."); "0" for Zero, "∞" or "-∞" for
// Infinity.
std::string Format_Label(const Label& label, std::string_view sep);

// The N-digit label of an extended value (N from 1 to 100), from its exact
// decimal expansion (glibc's printf is exact for long double); infinities
// give Infinity, zeros Zero.
Label Label_Of_Extended(Extended v, int digits);

// The label of N digits when every real in [lo, hi] (finite, lo <= hi) has
// that same label, otherwise nullopt. For N <= 18 decided in integer
// arithmetic where both ends are normal and below 10^N in magnitude (exact
// down to 10^(N-28), below that against 5^k to 128 bits unless an end lies
// within about 2^-67 units in its last digit of a multiple of half a unit),
// else in arithmetic against powers of ten unless [lo, hi] lies within a
// few units of 2^-64 of a midpoint or straddles a power of ten; printf only
// then (and for larger N).
std::optional<Label> Label_If_Certain(const Extended& lo, const Extended& hi, int digits);
// The same written into `label` (left as it is when uncertain).
bool Label_If_Certain(const Extended& lo, const Extended& hi, int digits, Label& label);
// Whether every real in [lo, hi] has one label of N digits, without
// writing it.
bool Is_Label_Certain(const Extended& lo, const Extended& hi, int digits);

// The nearest extended value to the label's decimal (+-inf or 0 beyond the
// range; +-inf for Infinity).
Extended Extended_Of_Label(const Label& label);
