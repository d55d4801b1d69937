// Text to numbers and back, independent of the C library's locale: the
// decimal separator (one character, UTF-8) is always passed in. Reading is
// correctly rounded (glibc strtold_l in the "C" locale after our own grammar
// check), and so is writing: the 9 digits nearest to the value.
// An empty separator stands for ".", the separator when none is set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "real.h"

// Spaces (U+0020), an optional sign, digits with at most one separator (a
// lone separator reads 0), an optional exponent "E"/"e" with optional sign
// and zero or more digits, spaces. The nearest extended value, or nullopt if
// the text does not match or the value is too large for the extended range.
std::optional<Extended> Str_To_Real(std::string_view text, std::string_view sep);

// Leading spaces, then a signed decimal in the 32-bit range, or an unsigned
// hexadecimal ("$", "x", "X", "0x", "0X") of up to 8 significant digits read
// as a 32-bit pattern. Nothing may follow.
std::optional<std::int32_t> Str_To_Int(std::string_view text);

// The 9-digit label of x itself (its exact value rounded to nearest, see
// label.h), in the result format: trailing zeros dropped; fixed notation
// for 0.0001 <= |x| < 1e9, otherwise "d.dddE-n" style.
std::string Format_General(Extended x, std::string_view sep);
