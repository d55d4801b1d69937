// Format_General against Str_To_Real over many values: whatever is shown
// reads back to within half a unit of its 9th significant digit, and the
// text keeps the format's shape (at most 9 significant digits, no trailing
// zeros after the separator, no "+", the sign in front, fixed notation
// from 0.0001 to below 10^9).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "convert.h"
#include "nine_digit_bound.h"

namespace {

// At most 9 significant digits, no trailing zero after the separator, a
// mantissa without "+", and an exponent only with "E" and optional "-".
::testing::AssertionResult Has_General_Shape(const std::string& text, const std::string& sep)
{
    std::string mantissa = text;
    const std::size_t e = text.find('E');
    if (e != std::string::npos) {
        mantissa = text.substr(0, e);
        const std::string exp = text.substr(e + 1);
        const std::size_t digits_from = !exp.empty() && exp[0] == '-' ? 1 : 0;
        if (exp.size() == digits_from ||
            exp.find_first_not_of("0123456789", digits_from) != std::string::npos ||
            exp[digits_from] == '0')
            return ::testing::AssertionFailure() << "exponent of \"" << text << "\"";
    }
    const std::size_t s = mantissa.find(sep);
    const std::string whole = mantissa.substr(0, s);
    const std::string frac = s == std::string::npos ? "" : mantissa.substr(s + sep.size());
    if (whole.empty() || whole.find_first_not_of("0123456789") != std::string::npos ||
        frac.find_first_not_of("0123456789") != std::string::npos ||
        (s != std::string::npos && (frac.empty() || frac.back() == '0')))
        return ::testing::AssertionFailure() << "mantissa of \"" << text << "\"";
    const std::string digits = whole + frac;
    const std::size_t first = digits.find_first_not_of('0');
    const std::size_t last = digits.find_last_not_of('0');
    if (first != std::string::npos && last - first + 1 > 9)
        return ::testing::AssertionFailure() << "more than 9 digits in \"" << text << "\"";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Reads_Back(Extended x, const std::string& sep)
{
    const std::string shown = Format_General(x, sep);
    if (auto shape = Has_General_Shape(shown, sep); !shape)
        return shape << " for " << static_cast<double>(x);
    const std::string negative = Format_General(-x, sep);
    if (negative != "-" + shown)
        return ::testing::AssertionFailure()
               << "-x is written \"" << negative << "\", x \"" << shown << "\"";
    const auto back = Str_To_Real(shown, sep);
    if (!back)
        return ::testing::AssertionFailure() << "\"" << shown << "\" does not read";
    // Fixed notation exactly for shown values from 0.0001 up to below 10^9.
    const bool scientific = *back < 0.0001L || *back >= 1e9L;
    if (scientific != (shown.find('E') != std::string::npos))
        return ::testing::AssertionFailure() << "notation of \"" << shown << "\"";
    if (!Within_Nine_Digits(x, *back)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.20Le", x);
        return ::testing::AssertionFailure() << buf << " is written \"" << shown << "\"";
    }
    return ::testing::AssertionSuccess();
}

// 10^k as the nearest extended value; exact for 0 <= k <= 27.
Extended Ten_To(int k) { return std::pow(10.0L, static_cast<Extended>(k)); }

class Value_Source {
public:
    // Draws from five kinds in turn: any normal value (random significand
    // and binary exponent), subnormals, the fixed-notation range, values
    // within a few steps of a 9-digit half-way point (where the rounding
    // direction decides), and values next to the carries and notation
    // switches (9 nines, 0.0001, 10^9).
    Extended Next()
    {
        switch (count_++ % 5) {
        case 0: {
            const Extended m = static_cast<Extended>(bits_() | (std::uint64_t{1} << 63));
            return std::ldexp(m, Pick(-16382, 16383) - 64);
        }
        case 1:
            return std::ldexp(static_cast<Extended>(bits_() >> Pick(1, 63)), -16445);
        case 2:
            return std::pow(10.0L, std::uniform_real_distribution<double>(-5.0, 10.0)(bits_));
        case 3: {
            // (d + 1/2) 10^k for a 9-digit d, built as (10 d + 5) 10^(k-1).
            const auto d = static_cast<Extended>(Pick(100'000'000, 999'999'999));
            const int k = Pick(-30, 25);
            const Extended mid = k >= 1 ? (10 * d + 5) * Ten_To(k - 1)
                                        : (10 * d + 5) / Ten_To(1 - k);
            return Nudge(mid);
        }
        default: {
            static constexpr Extended edges[] = {
                0.0001L,       9.999999995e-5L,    // fixed from here; just below, a carry up to it
                1e9L,          999'999'999.5L,     // scientific from here; a carry up to it
                0.9999999995L, 1.0L,               // 9 nines carrying into a new digit
                1e-4000L,      9.999999995e4000L,  // far exponents, and a carry there
            };
            return Nudge(edges[Pick(0, std::size(edges) - 1)]);
        }
        }
    }

private:
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(bits_); }

    Extended Nudge(Extended x)
    {
        const Extended dir = Pick(0, 1) ? std::numeric_limits<Extended>::infinity() : 0.0L;
        for (int steps = Pick(0, 3); steps > 0; --steps)
            x = std::nextafter(x, dir);
        return x;
    }

    std::mt19937_64 bits_{20240611};
    long count_ = 0;
};

TEST(Format_General_Properties, ReadsBackWithinNineDigits)
{
    Value_Source source;
    int failures = 0;
    for (int i = 0; i < 200'000 && failures < 10; ++i) {
        const Extended x = source.Next();
        if (!(x > 0) || x >= Nine_Digit_Top)
            continue;
        const std::string sep = i % 2 ? "," : ".";
        const auto ok = Reads_Back(x, sep);
        EXPECT_TRUE(ok);
        failures += !ok;
    }
}

// Nine digits of the largest extended value, 1.18973149|535... x 10^4932,
// round up to a number beyond the range, which then does not read back.
TEST(Format_General_Properties, LargestValueRoundsPastTheRange)
{
    const Extended top = std::numeric_limits<Extended>::max();
    EXPECT_EQ(Format_General(top, "."), "1.1897315E4932");
    EXPECT_FALSE(Str_To_Real(Format_General(top, "."), "."));
    EXPECT_FALSE(Str_To_Real(Format_General(1.1897314950001e4932L, "."), "."));
    EXPECT_TRUE(Reads_Back(Nine_Digit_Top, "."));
}

}  // namespace
