// The label: its layout for 1, 9 and 30 digits; the label of an extended
// value against exact rationals (tests/reference/make_engine_interface_tables.py);
// the certainty test against the exact labels of both ends, beside midpoints
// and powers of ten over the whole range (where the quick test's scaling
// rounds most); the number as typed read exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "label.h"
#include "reference_table.h"
#include "typed_number.h"

namespace {

Label Finite(const char* digits, std::int64_t exponent, bool negative = false)
{
    Label l;
    l.kind = Label::Kind::Finite;
    l.digits = digits;
    l.exponent = exponent;
    l.negative = negative;
    return l;
}

TEST(Label_Format, LayoutForOneNineAndThirtyDigits)
{
    struct Case {
        Label label;
        const char* sep;
        const char* text;
    };
    const Case cases[] = {
        {Finite("384145882", 1), ".", "3.84145882"},
        {Finite("384145882", 1), ",", "3,84145882"},
        {Finite("500000000", 0, true), ".", "-0.5"},
        {Finite("999999999", 9), ".", "999999999"},
        {Finite("100000000", 10), ".", "1E9"},
        {Finite("123400000", 10), ".", "1.234E9"},
        {Finite("100000000", -3), ".", "0.0001"},
        {Finite("123000000", -4), ".", "1.23E-5"},
        {Finite("157079633", -599), ".", "1.57079633E-600"},
        {Finite("120000000", 4000), "", "1.2E3999"},
        {Finite("5", 1), ".", "5"},
        {Finite("5", 2), ".", "5E1"},
        {Finite("1", -3), ".", "0.0001"},
        {Finite("1", -4), ".", "1E-5"},
        {Finite("123456789012345678901234567890", 30), ".", "123456789012345678901234567890"},
        {Finite("123456789012345678901234567890", 31), ".", "1.2345678901234567890123456789E30"},
        {Finite("384145882069412586528264643000", 1), ".", "3.84145882069412586528264643"},
        {Label{}, ".", "0"},
        {Label{Label::Kind::Infinity, false, "", 0}, ".", "∞"},
        {Label{Label::Kind::Infinity, true, "", 0}, ".", "-∞"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format_Label(c.label, c.sep), c.text);
}

struct Exact_Case {
    Extended v;
    int n;
    std::string digits;
    std::int64_t exponent;
};

std::vector<Exact_Case> Load_Exact_Cases()
{
    std::vector<Exact_Case> out;
    for (const auto& f : Read_Tsv("label_cases.tsv")) {
        const unsigned long long m = std::stoull(f.at(0));
        out.push_back({std::ldexp(static_cast<Extended>(m), std::stoi(f.at(1))), std::stoi(f.at(2)),
                       f.at(3), std::stoll(f.at(4))});
    }
    return out;
}

// Every row: the label of the value itself, and the certainty test on the
// one-point interval (which must always decide) and on the interval to the
// neighbouring extended values, whose answer must be the one the exact
// labels of its ends give.
TEST(Label_Exact, LabelsOfExtendedValuesAndTheCertaintyTest)
{
    const std::vector<Exact_Case> cases = Load_Exact_Cases();
    ASSERT_GT(cases.size(), 5000u);
    int decided = 0, open = 0;
    for (const Exact_Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "N " << c.n << " v " << std::hexfloat << c.v);
        const Label want = Finite(c.digits.c_str(), c.exponent);
        EXPECT_EQ(Label_Of_Extended(c.v, c.n), want);
        EXPECT_EQ(Label_Of_Extended(-c.v, c.n), Finite(c.digits.c_str(), c.exponent, true));
        EXPECT_EQ(Label_If_Certain(c.v, c.v, c.n), want);
        const Extended lo = std::nextafter(c.v, 0.0L), hi = std::nextafter(c.v, HUGE_VALL);
        for (const auto& [a, b] : {std::pair{lo, c.v}, std::pair{c.v, hi}, std::pair{lo, hi}}) {
            const Label la = Label_Of_Extended(a, c.n), lb = Label_Of_Extended(b, c.n);
            const std::optional<Label> got = Label_If_Certain(a, b, c.n);
            if (la == lb) {
                EXPECT_EQ(got, la);
                ++decided;
            } else {
                EXPECT_FALSE(got.has_value());
                ++open;
            }
        }
    }
    // The rows beside midpoints leave some intervals open.
    EXPECT_GT(open, 1000);
    EXPECT_GT(decided, 1000);
}

// Dense random intervals within a few hundred units of 2^-64 of N-digit
// midpoints (made from their decimal text) at every magnitude, and of powers
// of ten: the certainty test answers exactly as the exact labels of the two
// ends do. With the quick test's widening too small, the scaled ends of a
// value far from 1 (180 roundings) land on the wrong side of a midpoint.
TEST(Label_Exact, CertaintyBesideMidpointsAgreesWithTheExactLabels)
{
    std::mt19937_64 rng(7);
    int certain = 0, open = 0;
    for (int i = 0; i < 60000; ++i) {
        const int n = 1 + static_cast<int>(rng() % 18);
        const long k = static_cast<long>(rng() % 9860) - 4930;
        std::string text;
        const int kind = static_cast<int>(rng() % 4);
        if (kind == 0) {
            text = "1";  // a power of ten
        } else {
            text = std::to_string(1 + rng() % 9);
            for (int d = 1; d < n; ++d)
                text += static_cast<char>('0' + rng() % 10);
            text += "5";
        }
        text += "e" + std::to_string(k);
        const Extended h = std::strtold(text.c_str(), nullptr);
        if (!(h >= 0x1p-16382L) || !std::isfinite(h))
            continue;
        const int spread = static_cast<int>(1 + rng() % 400);
        Extended lo = h, hi = h;
        const int below = static_cast<int>(rng() % (spread + 1)) - spread / 4;
        for (int s = 0; s < std::abs(below); ++s)
            lo = std::nextafter(lo, below > 0 ? 0.0L : HUGE_VALL);
        hi = lo;
        for (int s = 0; s < spread; ++s)
            hi = std::nextafter(hi, HUGE_VALL);
        const bool neg = rng() % 2;
        const Extended a = neg ? -hi : lo, b = neg ? -lo : hi;
        const Label la = Label_Of_Extended(a, n), lb = Label_Of_Extended(b, n);
        const std::optional<Label> got = Label_If_Certain(a, b, n);
        if (la == lb) {
            ASSERT_EQ(got, la) << text << " N " << n;
            ++certain;
        } else {
            ASSERT_FALSE(got.has_value())
                << text << " N " << n << " claimed " << Format_Label(*got, ".");
            ++open;
        }
    }
    EXPECT_GT(certain, 10000);
    EXPECT_GT(open, 10000);
}

// Beside every power of ten 10^j from 10^-40 to 10^30 and a few far out
// (down to the lowest decade of normal values):
// values a fraction f of a unit in digit N + 1 above or below it (made from
// their decimal text), where the first guess at the decade is one too low
// and the scaled value lies just above 10^N, or the value rounds up into
// the next decade; and intervals from d 10^j to d 10^(j+s), whose ends have
// the same digits in different decades. The certainty test answers as the
// exact labels of the two ends do.
TEST(Label_Exact, CertaintyAcrossPowersOfTenAgreesWithTheExactLabels)
{
    std::vector<long> decades;
    for (long j = -40; j <= 30; ++j)
        decades.push_back(j);
    for (const long j : {-4931L, -4900L, -1000L, -300L, 300L, 1000L, 4900L})
        decades.push_back(j);
    int certain = 0, open = 0;
    const auto check = [&](Extended a, Extended b, int n) {
        const Label la = Label_Of_Extended(a, n), lb = Label_Of_Extended(b, n);
        const std::optional<Label> got = Label_If_Certain(a, b, n);
        if (la == lb) {
            ASSERT_EQ(got, la) << std::hexfloat << a << " " << b << " N " << n;
            ++certain;
        } else {
            ASSERT_FALSE(got.has_value()) << std::hexfloat << a << " " << b << " N " << n;
            ++open;
        }
    };
    for (int n = 1; n <= 18; ++n) {
        const std::string ones = "1" + std::string(static_cast<std::size_t>(n), '0');
        const std::string nines(static_cast<std::size_t>(n), '9');
        for (const long j : decades) {
            const std::string e = "e" + std::to_string(j - n);
            for (const char* f : {".3", ".5", ".7", ".9", "3", "5", "7"}) {
                for (const std::string& text : {ones + f + e, nines + f + e}) {
                    const Extended v = std::strtold(text.c_str(), nullptr);
                    const Extended up = std::nextafter(v, HUGE_VALL);
                    check(v, v, n);
                    check(v, up, n);
                    check(-up, -v, n);
                }
            }
            for (const int s : {1, 2}) {
                const std::string d = "123456789012345678";
                const std::string head = d.substr(0, static_cast<std::size_t>(n));
                check(std::strtold((head + "e" + std::to_string(j - n)).c_str(), nullptr),
                      std::strtold((head + "e" + std::to_string(j - n + s)).c_str(), nullptr), n);
            }
        }
    }
    EXPECT_GT(certain, 10000);
    EXPECT_GT(open, 2000);
}

// Wide intervals are open, an interval across zero is open, one at zero is
// Zero; labels of more digits than the quick test takes.
TEST(Label_Exact, EdgesOfTheCertaintyTest)
{
    EXPECT_FALSE(Label_If_Certain(1, 2, 9).has_value());
    EXPECT_FALSE(Label_If_Certain(-1e-30L, 1e-30L, 1).has_value());
    EXPECT_EQ(Label_If_Certain(0, 0, 9), Label{});
    EXPECT_EQ(Label_If_Certain(0.99999999999L, 1.0000000001L, 9), Finite("100000000", 1));
    EXPECT_EQ(Label_If_Certain(0.1L, 0.1L, 30), Finite("100000000000000000001355252716", 0));
    EXPECT_EQ(Label_Of_Extended(HUGE_VALL, 9).kind, Label::Kind::Infinity);
    EXPECT_EQ(Extended_Of_Label(Finite("384145882", 1)), 3.84145882L);
    EXPECT_EQ(Extended_Of_Label(Finite("5", 1, true)), -5.0L);
}

TEST(Typed_Number, TheDecimalAsTyped)
{
    struct Case {
        const char* text;
        const char* sep;
        const char* numerator;
        const char* denominator;
        bool exact_in_extended;
    };
    const Case cases[] = {
        {"0.05", ".", "5", "100", false},
        {"1e-3", ".", "1", "1000", false},
        {"2,5", ",", "25", "10", true},
        {" -12.340E+2 ", ".", "-1234", "1", true},
        {"3.7E11", ".", "370000000000", "1", true},
        {"0", ".", "0", "1", true},
        {",", ",", "0", "1", true},
        {"1e", ".", "1", "1", true},
        {"1e-30", ".", "1", "1000000000000000000000000000000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Decimal> d = Decimal_From_Text(c.text, c.sep);
        ASSERT_TRUE(d.has_value());
        const Exact_Number e = Exact_From_Decimal(*d);
        EXPECT_EQ(e.numerator, c.numerator);
        EXPECT_EQ(e.denominator, c.denominator);
        const Extended_Bracket b = Bracket_Of(*d);
        EXPECT_EQ(b.down == b.up, c.exact_in_extended);
        EXPECT_LE(b.down, b.nearest);
        EXPECT_LE(b.nearest, b.up);
    }
    const Extended_Bracket tenth = Bracket_Of(*Decimal_From_Text("0.1", "."));
    EXPECT_EQ(tenth.nearest, 0.1L);
    EXPECT_EQ(std::nextafter(tenth.down, 1.0L), tenth.up);
    for (const char* bad : {"", "e5", "1.2.3", "--1", "1 2", "1e9999999"})
        EXPECT_FALSE(Decimal_From_Text(bad, ".").has_value()) << bad;
    const Exact_Number m = Midpoint_Above(Finite("384145882", 1));
    EXPECT_EQ(m.numerator, "3841458825");
    EXPECT_EQ(m.denominator, "1000000000");
}

}  // namespace
