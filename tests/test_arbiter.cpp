// The arbiter against mpmath (tests/reference/make_arbiter_tables.py, 80
// digits): 30- and 50-digit labels of tails, log-tails, densities and
// quantiles for real df 0.001 to 1e12, and 9-digit labels beside rounding
// midpoints; signs at midpoints, the exact cases at x = 0, the cap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "arbiter.h"
#include "calc_error.h"

namespace {

// A decimal as typed ("-1.5e-3") as an exact ratio of integers.
Exact_Number Exact(const std::string& text)
{
    std::string mantissa = text;
    long exponent = 0;
    if (const auto e = text.find_first_of("eE"); e != std::string::npos) {
        mantissa = text.substr(0, e);
        exponent = std::stol(text.substr(e + 1));
    }
    bool negative = false;
    if (!mantissa.empty() && mantissa[0] == '-') {
        negative = true;
        mantissa.erase(0, 1);
    }
    std::string digits;
    for (const char c : mantissa) {
        if (c == '.')
            continue;
        digits += c;
    }
    if (const auto dot = mantissa.find('.'); dot != std::string::npos)
        exponent -= static_cast<long>(mantissa.size() - dot - 1);
    Exact_Number out;
    out.numerator = (negative ? "-" : "") + digits;
    if (exponent >= 0)
        out.numerator += std::string(static_cast<size_t>(exponent), '0');
    else
        out.denominator = "1" + std::string(static_cast<size_t>(-exponent), '0');
    return out;
}

// "digits exponent", "-digits exponent", "0", "inf", "-inf".
std::string Text(const Label& l)
{
    switch (l.kind) {
    case Label::Kind::Zero:
        return "0";
    case Label::Kind::Infinity:
        return l.negative ? "-inf" : "inf";
    case Label::Kind::Finite:
        break;
    }
    return (l.negative ? "-" : "") + l.digits + " " + std::to_string(l.exponent);
}

std::vector<std::vector<std::string>> Read_Table(const std::string& name)
{
    std::ifstream in(std::string(CHISQUARE_REFERENCE_DIR) + "/" + name);
    EXPECT_TRUE(in) << name;
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cells;
        std::stringstream s(line);
        std::string cell;
        while (std::getline(s, cell, '\t'))
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// The midpoint above (dist < 0) or below (dist > 0) a 9-digit label, as an
// exact decimal.
Exact_Number Midpoint(const std::string& label, double dist)
{
    std::stringstream s(label);
    std::string digits;
    long exponent = 0;
    s >> digits >> exponent;
    // value = 0.digits x 10^exponent; the midpoint is digits -+ 1/2 in the
    // last place: (10 digits -+ 5) x 10^(exponent - N - 1).
    long long k = std::stoll(digits) * 10 + (dist < 0 ? 5 : -5);
    return Exact(std::to_string(k) + "e" +
                 std::to_string(exponent - static_cast<long>(digits.size()) - 1));
}

}  // namespace

TEST(Arbiter, Values_Of_30_And_50_Digits)
{
    const auto rows = Read_Table("arbiter_values.tsv");
    ASSERT_GT(rows.size(), 100u);
    for (const auto& r : rows) {
        SCOPED_TRACE(r[0] + " " + r[1] + " " + r[2] + " df " + r[3] + " digits " + r[4]);
        const bool upper = r[1] == "upper";
        const int digits = std::stoi(r[4]);
        const Exact_Number in = Exact(r[2]), df = Exact(r[3]);
        Label got;
        if (r[0] == "tail" || r[0] == "log_tail")
            got = Arbiter_Tail_Label(in, df, upper, r[0] == "log_tail", digits);
        else if (r[0] == "density" || r[0] == "log_density")
            got = Arbiter_Density_Label(in, df, r[0] == "log_density", digits);
        else
            got = Arbiter_Quantile_Label(in, df, upper, r[0] == "log_quantile", digits);
        EXPECT_EQ(Text(got), r[5]);
    }
}

// Probabilities 1e-20 to 1e-13 from a midpoint: the label, and the side of
// the midpoint beside it.
TEST(Arbiter, Probabilities_Beside_Midpoints)
{
    const auto rows = Read_Table("arbiter_near_probabilities.tsv");
    ASSERT_GE(rows.size(), 300u);
    for (const auto& r : rows) {
        SCOPED_TRACE(r[0] + " x " + r[1] + " df " + r[2]);
        const bool upper = r[0] == "upper";
        const double dist = std::strtod(r[5].c_str(), nullptr);
        EXPECT_EQ(Text(Arbiter_Tail_Label(Exact(r[1]), Exact(r[2]), upper, false, 9)), r[3]);
        EXPECT_EQ(Arbiter_Tail_Sign(Exact(r[1]), Exact(r[2]), upper, Midpoint(r[3], dist)),
                  dist > 0 ? 1 : -1);
    }
}

// Quantiles 1e-20 to 1e-13 from a midpoint m: the label, and T(m) - p on
// the side that puts the root where the table says.
TEST(Arbiter, Quantiles_Beside_Midpoints)
{
    const auto rows = Read_Table("arbiter_near_quantiles.tsv");
    ASSERT_GE(rows.size(), 300u);
    for (const auto& r : rows) {
        SCOPED_TRACE(r[0] + " p " + r[1] + " df " + r[2]);
        const bool upper = r[0] == "upper";
        const double dist = std::strtod(r[5].c_str(), nullptr);
        EXPECT_EQ(Text(Arbiter_Quantile_Label(Exact(r[1]), Exact(r[2]), upper, false, 9)), r[3]);
        // root above m: Q(m) > p (upper), P(m) < p (lower).
        const int above = dist > 0 ? 1 : -1;
        EXPECT_EQ(Arbiter_Tail_Sign(Midpoint(r[3], dist), Exact(r[2]), upper, Exact(r[1])),
                  upper ? above : -above);
    }
}

TEST(Arbiter, Exact_Cases_At_Zero)
{
    const Exact_Number zero = Exact("0"), one = Exact("1"), half = Exact("0.5");
    for (const char* df : {"0.001", "1", "2.5", "1e12"}) {
        SCOPED_TRACE(df);
        EXPECT_EQ(Arbiter_Tail_Sign(zero, Exact(df), true, one), 0);
        EXPECT_EQ(Arbiter_Tail_Sign(zero, Exact(df), false, zero), 0);
        EXPECT_EQ(Arbiter_Tail_Sign(zero, Exact(df), true, zero, true), 0);  // ln 1 = 0
        EXPECT_EQ(Arbiter_Tail_Sign(zero, Exact(df), true, half), 1);
        EXPECT_EQ(Text(Arbiter_Tail_Label(zero, Exact(df), false, false, 30)), "0");
        EXPECT_EQ(Text(Arbiter_Tail_Label(zero, Exact(df), false, true, 30)), "-inf");
        EXPECT_EQ(Text(Arbiter_Tail_Label(zero, Exact(df), true, false, 30)), "1 1");
        EXPECT_EQ(Arbiter_Interval_Sign(one, one, Exact(df), zero), 0);
    }
    EXPECT_EQ(Text(Arbiter_Density_Label(zero, Exact("1.5"), false, 9)), "inf");
    EXPECT_EQ(Text(Arbiter_Density_Label(zero, Exact("2"), false, 9)), "5 0");
    EXPECT_EQ(Text(Arbiter_Density_Label(zero, Exact("2.5"), false, 9)), "0");
}

// Arb's own lower incomplete gamma loses every digit from df of about 2e6
// (1F1 with alternating terms); the arbiter's series does not.
TEST(Arbiter, Lower_Tail_At_Large_Df)
{
    // mpmath at 80 digits: P(X <= 1980000) for df = 2000000.
    const Label p = Arbiter_Tail_Label(Exact("1980000"), Exact("2000000"), false, false, 30);
    EXPECT_EQ(Text(p), "544664469301080867077152620910 -23");
}

// P(1 < X <= 2), df 3 (mpmath), and its side of a midpoint.
TEST(Arbiter, Interval)
{
    const Label v = Arbiter_Interval_Label(Exact("1"), Exact("2"), Exact("3"), false, 30);
    EXPECT_EQ(Text(v), "228845252430320968426147680248 0");
    EXPECT_EQ(Arbiter_Interval_Sign(Exact("1"), Exact("2"), Exact("3"), Exact("0.2288452524")), 1);
    EXPECT_EQ(Arbiter_Interval_Sign(Exact("1"), Exact("2"), Exact("3"), Exact("0.2288452525")), -1);
}

TEST(Arbiter, Cap_Ends_In_Undecided)
{
    Arbiter_Limits tiny;
    tiny.max_precision_bits = 16;
    try {
        Arbiter_Tail_Label(Exact("3"), Exact("1"), true, false, 30, tiny);
        FAIL() << "no error at a 16-bit cap";
    } catch (const Calc_Error& e) {
        EXPECT_EQ(e.kind(), Fault::Undecided);
    }
    EXPECT_THROW(Arbiter_Quantile_Label(Exact("0.05"), Exact("1"), true, false, 30, tiny),
                 Calc_Error);
}

TEST(Arbiter, Log_Tail_Enclosure_And_Exact_Extended)
{
    // ln Q(X > 3.84145882), df 1, with x the extended number nearest:
    // mpmath's -2.99573227314002185... lies within the enclosure.
    const auto e = Arbiter_Log_Tail(3.84145882L, 1.0L, true);
    EXPECT_LT(e.radius, 1e-18L);
    EXPECT_NEAR(static_cast<double>(e.mid), -2.9957322731400218, 1e-15);
    // 0.1L is 14757395258967641293 / 2^67.
    const Exact_Number tenth = Exact_From_Extended(0.1L);
    EXPECT_EQ(tenth.numerator, "14757395258967641293");
    EXPECT_EQ(tenth.denominator, "147573952589676412928");
    EXPECT_EQ(Exact_From_Extended(-3.0L).numerator, "-3");
    EXPECT_EQ(Exact_From_Extended(-3.0L).denominator, "1");
}
