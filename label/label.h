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
