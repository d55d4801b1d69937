// Exact rational numbers of any size for the statistics of counts: a ratio
// of big integers (FLINT's fmpq behind a pointer, so no big-number header
// leaks out), the correctly rounded decimal label of one, the two extended
// values around it, and the exact decimal a user typed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "arbiter.h"
#include "label.h"
#include "real.h"

class Exact_Rational {
public:
    Exact_Rational();                                    // 0
    Exact_Rational(std::int64_t v);                      // NOLINT: an integer is a rational
    Exact_Rational(std::int64_t num, std::int64_t den);  // den != 0
    Exact_Rational(const Exact_Rational& other);
    Exact_Rational& operator=(const Exact_Rational& other);
    Exact_Rational(Exact_Rational&&) noexcept;
    Exact_Rational& operator=(Exact_Rational&&) noexcept;
    ~Exact_Rational();

    // A decimal as typed: optional sign, digits with at most one ".", an
    // optional exponent (e or E, signed, at most 4 digits). nullopt when the
    // text is anything else.
    static std::optional<Exact_Rational> From_Decimal(std::string_view text);

    Exact_Rational& operator+=(const Exact_Rational& b);
    Exact_Rational& operator-=(const Exact_Rational& b);
    Exact_Rational& operator*=(const Exact_Rational& b);
    Exact_Rational& operator/=(const Exact_Rational& b);  // b != 0
    friend Exact_Rational operator+(Exact_Rational a, const Exact_Rational& b) { return a += b; }
    friend Exact_Rational operator-(Exact_Rational a, const Exact_Rational& b) { return a -= b; }
    friend Exact_Rational operator*(Exact_Rational a, const Exact_Rational& b) { return a *= b; }
    friend Exact_Rational operator/(Exact_Rational a, const Exact_Rational& b) { return a /= b; }
    friend int Compare(const Exact_Rational& a, const Exact_Rational& b);
    friend bool operator==(const Exact_Rational& a, const Exact_Rational& b)
    {
        return Compare(a, b) == 0;
    }
    friend bool operator<(const Exact_Rational& a, const Exact_Rational& b)
    {
        return Compare(a, b) < 0;
    }
    friend bool operator<=(const Exact_Rational& a, const Exact_Rational& b)
    {
        return Compare(a, b) <= 0;
    }

    int Sign() const;
    bool Is_Integer() const;
    Exact_Rational Abs() const;

    // Numerator and denominator as decimal strings (lowest terms).
    Exact_Number To_Exact_Number() const;

    // The first `digits` significant digits, rounded to nearest, an exact
    // tie away from zero (label.h).
    Label To_Label(int digits) const;

    // The label of the square root (the value must be >= 0), correctly
    // rounded in the same way.
    Label Sqrt_Label(int digits) const;

    // The largest extended value <= the number and the smallest >= it (the
    // same value when the number is one); throws Calc_Error(Overflow) beyond
    // the extended range. Numbers below the smallest normal value give a
    // bracket of subnormals, or 0 and the smallest subnormal.
    struct Bracket {
        Extended lo;
        Extended hi;
    };
    Bracket To_Bracket() const;
    // The nearest extended value (ties to even).
    Extended To_Extended() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    friend struct Exact_Access;
};

// Frees what FLINT and Arb keep for the calling thread (free lists of big
// integers, cached constants). A thread that computed with exact rationals
// or the arbiter and is about to end, or may end while idle (a pool's
// worker), calls it after each task: its caches are otherwise lost with the
// thread. Numbers still alive stay valid; the caches refill on the next use.
void Release_Thread_Caches();
