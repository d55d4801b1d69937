// Text conversions and the Calculate command's input stage. Expected reals
// are compiler-rounded literals (decimal or hexadecimal) or exact dyadic
// values written out in full; expected texts are the 9 digits nearest to
// the input's exact value, which for a decimal literal of at most 17
// significant digits are those of the literal itself (the literal is within
// 2^-64 relative of its value).
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "chi_square.h"
#include "convert.h"
#include "input_stage.h"

namespace {

// Largest finite Extended. It is the expected result of reading "1.18973149535723176502e4932", and
// Format_General shows it as "1.1897315E4932".
constexpr Extended Max_Ext = std::numeric_limits<Extended>::max();
// Least positive subnormal. "2e-4951" lies above half of it and reads as this value; "1e-4951"
// lies below half and reads as 0.
constexpr Extended Denorm_Min = std::numeric_limits<Extended>::denorm_min();

// One accepted text, its separator and the exact value it must read as. The name goes into
// SCOPED_TRACE so a failing row can be told apart from the others.
struct Real_Row {
    const char* name;
    std::string text;
    const char* sep;
    Extended expected;
};

// A text that Str_To_Real must refuse under the given separator.
struct Refused_Row {
    const char* name;
    std::string text;
    const char* sep;
};

TEST(Str_To_Real, AcceptedFormsReadTheNearestValue)
{
    // Expected values are long double literals that the compiler rounds, so EXPECT_EQ compares
    // bits. A lone separator reads as 0, a dangling "e" or "e+" is ignored, and an empty separator
    // acts as ".".
    const std::vector<Real_Row> rows = {
        {"plain", "0.05", ".", 0.05L},
        {"no integer digits", ".05", ".", 0.05L},
        {"exponent letter without digits", "0.05e", ".", 0.05L},
        {"surrounding spaces", " 0.05 ", ".", 0.05L},
        {"many spaces, signs everywhere", "   +0.05E+0   ", ".", 0.05L},
        {"exponent only", "5e-2", ".", 0.05L},
        {"capital exponent", "5E-2", ".", 0.05L},
        {"exponent sign without digits", "1e+", ".", 1.0L},
        {"no fraction digits", "5.", ".", 5.0L},
        {"integer", "1", ".", 1.0L},
        {"negative", "-0.1", ".", -0.1L},
        {"lone separator", ".", ".", 0.0L},
        {"lone separator with exponent", ".e3", ".", 0.0L},
        {"signed lone separator", "-.", ".", 0.0L},
        {"many leading zeros", "000000000000000000000000.5", ".", 0.5L},
        {"comma separator", "0,05", ",", 0.05L},
        {"comma, no integer digits", ",05", ",", 0.05L},
        {"comma with exponent", " 1,5e-3 ", ",", 1.5e-3L},
        {"two-byte separator", "0\u066B05", "\u066B", 0.05L},
        {"empty separator means dot", "0.05", "", 0.05L},
        {"documented example", "3.84145882", ".", 3.84145882L},
        {"0.1 is not exact in binary", "0.1", ".", 0.1L},
        {"digits past the precision", "0.333333333333333333333333333333", ".",
         0.333333333333333333333333333333L},
    };
    for (const Real_Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<Extended> r = Str_To_Real(row.text, row.sep);
        // ASSERT_TRUE returns from the whole test, so a refused row stops the rows after it. It
        // also guards the dereference on the next line.
        ASSERT_TRUE(r.has_value()) << '"' << row.text << '"';
        EXPECT_EQ(*r, row.expected) << '"' << row.text << '"';
    }
}

// Midpoints are written out in full so that only correct round-half-to-even gives the expected
// value. A reader that rounds an early decimal cut would land on the wrong side.
TEST(Str_To_Real, RoundsToNearestEvenAtMidpoints)
{
    // 1 + 2^-64 lies halfway between 1 and 1 + 2^-63; 2^-65 + 2^-129 halfway
    // between 2^-65 and the next value up. Both written out exactly.
    const std::string one_mid =
        "1.0000000000000000000542101086242752217003726400434970855712890625";
    // The exact decimal of 2^-65 + 2^-129, scaled by 10^20. Each row appends "e-20" to bring it
    // back.
    const std::string p_mid =
        "2.710505431213761085165568796027640217060545192152780709727333194596510940188593963"
        "2848021574318408966064453125";
    // "just below that tie" drops the final 5 and appends 4999…, which falls under the midpoint
    // and gives 1. "just above" appends …01, which goes up to 1 + 2^-63. The 10000-zero rows check
    // that the exponent is offset by the digit position: 0.(10000 zeros)5 × 10^10000 is 0.5.
    const std::vector<Real_Row> rows = {
        {"tie between 1 and its successor goes to even", one_mid, ".", 1.0L},
        {"just above that tie", one_mid + "0000000000000000000001", ".", 0x1.0000000000000002p0L},
        {"just below that tie", one_mid.substr(0, one_mid.size() - 1) + "49999999999", ".", 1.0L},
        {"2^-65 exactly", "2.710505431213761085018632002174854278564453125e-20", ".", 0x1p-65L},
        {"tie above 2^-65 goes to even", p_mid + "e-20", ".", 0x1p-65L},
        {"just above the tie above 2^-65", p_mid + "000000000000001e-20", ".",
         0x1.0000000000000002p-65L},
        {"largest value", "1.18973149535723176502e4932", ".", Max_Ext},
        {"smallest subnormal", "3.64519953188247460253e-4951", ".", Denorm_Min},
        {"above half the smallest subnormal", "2e-4951", ".", Denorm_Min},
        {"below half the smallest subnormal underflows to 0", "1e-4951", ".", 0.0L},
        {"far below the range", "1e-5000", ".", 0.0L},
        {"huge negative exponent", "1e-99999999999999999999999999999", ".", 0.0L},
        {"zero with a huge exponent", "0e99999999999999999999999999999", ".", 0.0L},
        {"10000 zeros after the point, then 5e10000", "0." + std::string(10000, '0') + "5e10000",
         ".", 0.5L},
        {"10000 zeros before the point, then e-10000", "1" + std::string(10000, '0') + "e-10000",
         ".", 1.0L},
        {"20000 threes", "0." + std::string(20000, '3'), ".", 0.333333333333333333333333333333L},
    };
    for (const Real_Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<Extended> r = Str_To_Real(row.text, row.sep);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(*r, row.expected);
    }
}

TEST(Str_To_Real, RefusesEverythingElse)
{
    // Only the ASCII space counts as padding; tabs, newlines and non-ASCII spaces are refused.
    // Overflow to infinity is refused, unlike underflow, which reads as 0. Exponents past 64 bits
    // must not wrap around into range.
    const std::vector<Refused_Row> rows = {
        {"empty", "", "."},
        {"spaces only", "   ", "."},
        {"sign only", "+", "."},
        {"minus only", "-", "."},
        {"exponent without mantissa", "E5", "."},
        {"letter e alone", "e", "."},
        {"letters", "abc", "."},
        {"trailing letter", "0.05x", "."},
        {"two separators", "1.2.3", "."},
        {"adjacent separators", "1..2", "."},
        {"two signs", "+-1", "."},
        {"double minus", "--1", "."},
        {"space after sign", "- 5", "."},
        {"space inside", "0. 5", "."},
        {"trailing sign", "5-", "."},
        {"two exponent signs", "1e+-5", "."},
        {"second exponent", "1e5e", "."},
        {"separator in exponent", "1e2.5", "."},
        {"leading tab", "\t0.05", "."},
        {"trailing tab", "0.05\t", "."},
        {"newline", "0.05\n", "."},
        {"no-break space", "\u00A00.05", "."},
        {"ideographic space", "0.05\u3000", "."},
        {"full-width digits", "\uFF10.\uFF10\uFF15", "."},
        {"full-width full stop", "0\uFF0E05", "."},
        {"full-width plus", "\uFF0B0.05", "."},
        {"thousands separator", "1,000", "."},
        {"thousands separator with comma locale", "1.000,5", ","},
        {"dot when the separator is a comma", "0.05", ","},
        {"comma when the separator is a dot", "0,05", "."},
        {"inf", "inf", "."},
        {"infinity", "INFINITY", "."},
        {"nan", "nan", "."},
        {"hexadecimal", "0x1p-3", "."},
        {"too large", "1e5000", "."},
        {"too large, negative", "-1e5000", "."},
        {"just past the largest value", "1.19e4932", "."},
        {"huge exponent", "1e99999999999999999999999999999", "."},
        {"exponent beyond 64 bits", "1e18446744073709551617", "."},
        {"10000 digits before the point", std::string(10000, '9'), "."},
    };
    for (const Refused_Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The quoted text is printed so that invisible characters such as tabs show in a failure.
        EXPECT_FALSE(Str_To_Real(row.text, row.sep).has_value()) << '"' << row.text << '"';
    }
}

TEST(Str_To_Int, AcceptedForms)
{
    struct Row {
        const char* name;
        const char* text;
        std::int32_t expected;
    };
    // Hex uses the prefixes $, x, X, 0x or 0X. Eight hex digits are read as a 32-bit
    // two's-complement pattern, so $FFFFFFFF is -1 and $80000000 is INT32_MIN. Leading zeros don't
    // count toward the eight.
    const Row rows[] = {
        {"decimal", "10", 10},
        {"leading space", " 10", 10},
        {"many leading spaces and plus", "   +10", 10},
        {"negative", "-3", -3},
        {"zero", "0", 0},
        {"negative zero", "-0", 0},
        {"leading zeros beyond ten digits", "000000000000000000002147483647", 2147483647},
        {"largest", "2147483647", 2147483647},
        {"smallest", "-2147483648", INT32_MIN},
        {"dollar hex", "$A", 10},
        {"lower-case hex digit", "$a", 10},
        {"x prefix", "xA", 10},
        {"X prefix", "X1f", 31},
        {"0x prefix", "0xA", 10},
        {"0X prefix", "0XA", 10},
        {"leading space before hex", "  $A", 10},
        {"all ones is -1", "$FFFFFFFF", -1},
        {"largest positive hex", "0x7fffffff", 2147483647},
        {"sign bit alone", "$80000000", INT32_MIN},
        {"leading zeros do not count as hex digits", "$000000001", 1},
        {"eight digits after eight zeros", "$00000000FFFFFFFF", -1},
        {"hex zero", "$0", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An empty optional means refused; no partial value is returned.
        const std::optional<std::int32_t> r = Str_To_Int(row.text);
        ASSERT_TRUE(r.has_value()) << '"' << row.text << '"';
        EXPECT_EQ(*r, row.expected);
    }
}

TEST(Str_To_Int, RefusedForms)
{
    struct Row {
        const char* name;
        const char* text;
    };
    // Leading spaces are accepted but trailing ones are not, even after hex. A sign before any hex
    // prefix is refused. Decimal values outside int32 are refused rather than wrapped. Nine
    // significant hex digits are refused.
    const Row rows[] = {
        {"empty", ""},
        {"spaces only", "   "},
        {"trailing space", "10 "},
        {"trailing space after hex", "$A "},
        {"fraction", "2.5"},
        {"exponent", "1e3"},
        {"one past the largest", "2147483648"},
        {"one below the smallest", "-2147483649"},
        {"twenty digits", "99999999999999999999"},
        {"nine significant hex digits", "$100000000"},
        {"dollar alone", "$"},
        {"0x alone", "0x"},
        {"x alone", "x"},
        {"signed hex", "-$A"},
        {"plus before hex", "+$A"},
        {"plus before 0x", "+0x10"},
        {"space inside hex", "$ A"},
        {"not a hex digit", "$G"},
        {"sign after 0x", "0x-1"},
        {"sign only", "+"},
        {"minus only", "-"},
        {"space after sign", "- 1"},
        {"two signs", "--1"},
        {"leading tab", "\t10"},
        {"full-width digits", "\uFF11\uFF10"},
        {"binary prefix", "0b1"},
        {"trailing letters", "10abc"},
        {"doubled prefix", "$0x1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(Str_To_Int(row.text).has_value()) << '"' << row.text << '"';
    }
}

TEST(Format_General, NineDigitsGeneralFormat)
{
    struct Row {
        const char* name;
        Extended x;
        const char* sep;
        const char* expected;
    };
    // Nine significant digits are taken from the exact value, rounding half up. Notation is fixed
    // from 0.0001 up to below 10^9 and scientific elsewhere, with "E" and no "+". Trailing zeros
    // are dropped, and the separator appears only if fraction digits remain. For example,
    // 999999999.5 rounds to 1000000000, which is 10^9 and so is written as "1E9".
    const Row rows[] = {
        {"documented example df 1", 3.84145882L, ".", "3.84145882"},
        {"ninth digit zero dropped", 6.63489660102L, ".", "6.6348966"},
        {"documented example df 10", 18.3070381L, ".", "18.3070381"},
        {"documented example df 100", 124.342113L, ".", "124.342113"},
        {"documented example p 0.95", 0.00393214L, ".", "0.00393214"},
        {"documented example scientific", 1.57079715E-6L, ".", "1.57079715E-6"},
        {"documented example df 2842", 2967.13589L, ".", "2967.13589"},
        {"carry through nine nines below 1", 0.9999999995000001L, ".", "1"},
        {"tenth digit 4 is cut", 0.99999999949999L, ".", "0.999999999"},
        {"carry past 10^9 turns scientific", 999999999.5L, ".", "1E9"},
        {"just below the carry", 999999999.4L, ".", "999999999"},
        {"largest fixed integer", 999999999.0L, ".", "999999999"},
        {"10^9 is scientific", 1e9L, ".", "1E9"},
        {"ten digits", 1234567890.0L, ".", "1.23456789E9"},
        {"half rounds up, not to even", 100000002.5L, ".", "100000003"},
        {"fixed, padded with zeros", 120000000.0L, ".", "120000000"},
        {"integer without separator", 100.0L, ".", "100"},
        {"0.0001 is fixed", 0.0001L, ".", "0.0001"},
        {"below 0.0001 is scientific", 0.0000999999L, ".", "9.99999E-5"},
        {"carry up to 0.0001 turns fixed", 0.00009999999995000001L, ".", "0.0001"},
        // The literal's extended value lies just below the midpoint.
        {"just below the midpoint below 1", 0.9999999995L, ".", "0.999999999"},
        {"one half", 0.5L, ".", "0.5"},
        // 1234567894999999999 is exact in 64 bits and lies below the
        // midpoint 1234567895e9, though its 18-digit decimal is that
        // midpoint: the exact value is rounded, not its 18-digit decimal.
        {"the exact value is rounded, not its 18-digit decimal", 1234567894999999999.0L, ".",
         "1.23456789E18"},
        {"18-digit decimal with tenth digit 4", 1234567894999999994.0L, ".", "1.23456789E18"},
        {"largest value", Max_Ext, ".", "1.1897315E4932"},
        {"smallest subnormal", Denorm_Min, ".", "3.64519953E-4951"},
        {"large exponent", 1e4000L, ".", "1E4000"},
        {"zero", 0.0L, ".", "0"},
        {"negative fixed", -0.5L, ".", "-0.5"},
        {"negative scientific", -1.57079715E-6L, ".", "-1.57079715E-6"},
        {"comma fixed", 0.5L, ",", "0,5"},
        {"comma scientific", 1.57079715E-6L, ",", "1,57079715E-6"},
        {"comma not used for one digit", 1e9L, ",", "1E9"},
        {"two-byte separator", 120.5L, "\u066B", "120\u066B5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The separator passed in is placed verbatim, so a two-byte UTF-8 separator comes out
        // whole.
        EXPECT_EQ(Format_General(row.x, row.sep), row.expected);
    }
}

// Neither reading nor writing may depend on the process locale: under a
// locale whose radix is a comma, the dot passed in is still the separator.
class Comma_Locale : public ::testing::Test {
protected:
    // Tries each name in turn. setlocale returns null for a locale that is not installed. The
    // first installed one whose localeconv radix is "," is kept.
    void SetUp() override
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                                 "ru_RU.UTF-8", "nl_NL.UTF-8", "it_IT.UTF-8"}) {
            if (std::setlocale(LC_ALL, name) != nullptr &&
                std::string_view(std::localeconv()->decimal_point) == ",")
                return;
        }
        // A candidate may have been installed with a dot radix. Going back to "C" keeps it from
        // leaking into other tests before the skip.
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no locale with a comma radix is installed";
    }
    // Later tests in the same process assume the "C" locale.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(Comma_Locale, ProcessLocaleIsIgnored)
{
    // The dot is passed explicitly even though the process radix is now a comma.
    const std::optional<Extended> r = Str_To_Real("0.05", ".");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, 0.05L);
    // The locale's comma must not sneak in as a second accepted separator.
    EXPECT_FALSE(Str_To_Real("0,05", ".").has_value());
    EXPECT_EQ(Format_General(1.57079715E-6L, "."), "1.57079715E-6");
    EXPECT_EQ(Format_General(0.5L, "."), "0.5");
}

// Chi_DF is set to a marker before each case, so a case can tell whether
// the degrees of freedom were stored.
class Read_Input_Test : public ::testing::Test {
protected:
    // 777 is a df that no row expects. If Chi_DF still holds it after a call, the stage did not
    // store a df.
    static constexpr std::int32_t Marker = 777;
    void SetUp() override { Chi_DF = Marker; }
};

// Each accepted p must leave 1 - p strictly below 1 in Extended. The largest p below 1, 1 - 2^-64,
// gives q = 2^-64.
TEST_F(Read_Input_Test, AcceptedInputs)
{
    struct Row {
        const char* name;
        const char* p;
        const char* df;
        const char* sep;
        Extended p_expected;
        Extended q_expected;
        std::int32_t df_expected;
    };
    // "$A" shows that df goes through the same hex reading as Str_To_Int. 2147483647 checks the
    // top of the int32 range.
    const Row rows[] = {
        {"quarter", "0.25", "1", ".", 0.25L, 0.75L, 1},
        {"half with spaces", " 0.5 ", " 10", ".", 0.5L, 0.5L, 10},
        {"hex df", "0.75", "$A", ".", 0.75L, 0.25L, 10},
        {"comma separator", "0,25", "2147483647", ",", 0.25L, 0.75L, 2147483647},
        // 1 - 2^-64 is exact in extended precision (it would round to 1 in double).
        {"p = 2^-64 keeps q below 1", "5.42101086242752217003726400434970855712890625e-20", "1",
         ".", 0x1p-64L, 0x1.fffffffffffffffep-1L, 1},
        // 1 - (2^-65 + 2^-128) lies below the midpoint 1 - 2^-65, so it
        // rounds down to 1 - 2^-64.
        {"p just above 2^-65",
         "2.71050543121376108516556879602764021706054519215278070972733319459652e-20", "1", ".",
         0x1.0000000000000002p-65L, 0x1.fffffffffffffffep-1L, 1},
        {"largest p below 1", "0.99999999999999999994578989137572477829962735995650291442871094",
         "1", ".", 0x1.fffffffffffffffep-1L, 0x1p-64L, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // SetUp runs once per test, not per row. Without this reset, an earlier row's df would
        // look stored.
        Chi_DF = Marker;
        const std::optional<Calc_Input> in = Read_Input(row.p, row.df, row.sep);
        ASSERT_TRUE(in.has_value());
        EXPECT_EQ(in->p, row.p_expected);
        EXPECT_EQ(1 - in->p, row.q_expected);  // the solver's target
        EXPECT_EQ(in->df, row.df_expected);
        // Read_Input also writes the df into the global Chi_DF, and it must equal the df returned.
        EXPECT_EQ(Chi_DF, row.df_expected);
    }
}

// p is checked before df is read or stored. A refused p leaves Chi_DF at the marker, whatever df
// says.
TEST_F(Read_Input_Test, RefusedPLeavesDfUnread)
{
    struct Row {
        const char* name;
        const char* p;
    };
    // p must lie strictly between 0 and 1, and -0 is refused too. 2^-65 is refused because 1 -
    // 2^-65 rounds to 1 in Extended, so q would be 1.
    const Row rows[] = {
        {"zero", "0"},
        {"one", "1"},
        {"above one", "1.5"},
        {"negative", "-0.1"},
        {"negative zero", "-0"},
        {"empty", ""},
        {"letters", "abc"},
        {"exponent only", "E5"},
        {"full-width digits", "\uFF10.\uFF10\uFF15"},
        {"2^-65: 1 - p rounds to 1", "2.710505431213761085018632002174854278564453125e-20"},
        {"far below 2^-65", "1e-30"},
        {"too large", "1e5000"},
    };
    // Both a df that would read and one that would be stored and refused:
    // neither may reach Chi_DF when p is refused.
    for (const char* df : {"5", "0"}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + ", df " + df);
            // Reset for each pair of df and row. This way a store from an earlier pair cannot hide
            // a missing one.
            Chi_DF = Marker;
            EXPECT_FALSE(Read_Input(row.p, df, ".").has_value());
            EXPECT_EQ(Chi_DF, Marker);
        }
    }
}

// A df that reads as an integer is stored in Chi_DF before the check that it is positive. A df
// that fails to read leaves the marker.
TEST_F(Read_Input_Test, RefusedDf)
{
    struct Row {
        const char* name;
        const char* df;
        std::int32_t chi_df_after;  // what the stage leaves in Chi_DF
    };
    // chi_df_after tells stored-then-refused inputs (0, -3, $FFFFFFFF read as -1) apart from those
    // that never read.
    const Row rows[] = {
        {"zero is stored, then refused", "0", 0},
        {"negative is stored, then refused", "-3", -3},
        {"all-ones hex reads -1, stored, refused", "$FFFFFFFF", -1},
        {"fraction does not read", "2.5", Marker},
        {"empty does not read", "", Marker},
        {"trailing space does not read", "10 ", Marker},
        {"out of range does not read", "2147483648", Marker},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Chi_DF = Marker;
        // "0.05" is an accepted p, so only the df decides the refusal.
        EXPECT_FALSE(Read_Input("0.05", row.df, ".").has_value());
        EXPECT_EQ(Chi_DF, row.chi_df_after);
    }
}

}  // namespace
