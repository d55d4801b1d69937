// The number as typed, exactly: the decimal the text stands for (the one
// scanner of the number grammar, which Str_To_Real in conversions/convert.h
// reads too), as the arbiter's exact rational, and the extended values just
// below and above it; and the exact rounding midpoints of labels. What is typed is the question:
// the arbiter takes it exactly and the fast phase counts its reading into extended in its bound.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "arbiter.h"
#include "label.h"
#include "real.h"

// 0.digits x 10^exponent: digits without leading or trailing zeros (empty
// for zero).
struct Decimal {
    bool negative = false;
    std::string digits;
    std::int64_t exponent = 0;
};

// The number grammar: spaces (U+0020), an optional sign, digits with at most
// one separator (a lone separator reads 0; an empty sep stands for "."), an
// optional exponent "E"/"e" with optional sign and zero or more digits,
// spaces. The decimal the text stands for (exponent 0 for zero, its sign
// kept), with the exponent as written, its magnitude read up to
// Scanned_Exponent_Cap; nullopt if the text does not match.
// The cap is beyond the length of any text that fits in memory, so a capped
// exponent still tells a value too large from one too small, and the decimal's
// exponent (the written one plus at most the text's length) cannot overflow.
inline constexpr std::int64_t Scanned_Exponent_Cap = 1'000'000'000'000'000;
struct Scanned_Number {
    Decimal decimal;
    std::int64_t written_exponent = 0;  // magnitude, at most the cap
};
std::optional<Scanned_Number> Scan_Number(std::string_view text, std::string_view sep);

// The text's decimal by the grammar above, or nullopt if the text does not
// match or its exponent (as written beyond +-2 x 10^6, or the decimal's beyond
// +-10^6) is far outside any answer's range.
std::optional<Decimal> Decimal_From_Text(std::string_view text, std::string_view sep);

Exact_Number Exact_From_Decimal(const Decimal& d);

// The extended values next to the decimal: down <= d <= up (rounded towards
// -inf and +inf), and the nearest; down == up exactly when the decimal is an
// extended value itself. Infinite beyond the range.
struct Extended_Bracket {
    Extended down, nearest, up;
};
Extended_Bracket Bracket_Of(const Decimal& d);

// The midpoint between a finite label and the next one away from zero:
// 0.d1 ... dN 5 x 10^exponent, exactly.
Exact_Number Midpoint_Above(const Label& label);

// The exact value of a finite extended number, m / 2^k or m 2^k, in decimal
// integers.
Exact_Number Exact_Of_Extended(Extended v);

// p / 2 exactly.
Exact_Number Exact_Half(const Exact_Number& p);
