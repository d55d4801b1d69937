// The arbiter against mpmath (tests/reference/make_arbiter_tables.py):
// 30- and 50-digit labels of tails, log-tails, densities and quantiles for
// real df 0.001 to 1e12; 9-digit labels of quantiles and probabilities
// 1e-20 to 1e-13 from a rounding midpoint, and the sign at that midpoint;
// the exact cases at x = 0, the cap.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "arbiter.h"
#include "calc_error.h"
#include "label.h"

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
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        if (line.empty())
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

// A label as the program prints it ("3.84145882", "0.000123", "1.5E-600")
// as digits and exponent, the digits padded to N with zeros.
Label Shown_Label(const std::string& text, int n)
{
    Label l;
    l.kind = Label::Kind::Finite;
    std::string mantissa = text;
    long e10 = 0;  // the value is mantissa x 10^e10
    if (const auto e = text.find('E'); e != std::string::npos) {
        mantissa = text.substr(0, e);
        e10 = std::stol(text.substr(e + 1));
    }
    const auto dot = mantissa.find('.');
    const std::string whole = mantissa.substr(0, dot);
    const std::string frac = dot == std::string::npos ? "" : mantissa.substr(dot + 1);
    std::string all = whole + frac;
    // 0.DIGITS x 10^exponent: one place per digit before the point.
    long exponent = static_cast<long>(whole.size()) + e10;
    std::size_t lead = 0;
    while (lead + 1 < all.size() && all[lead] == '0')
        ++lead;
    exponent -= static_cast<long>(lead);
    l.digits = all.substr(lead);
    l.digits.resize(static_cast<std::size_t>(n), '0');
    l.exponent = exponent;
    return l;
}

// The N-digit midpoint beside a label: below it (the exact answer above the
// midpoint, distance > 0) or above it; below 10^k it is 0.99...95 x 10^k.
Exact_Number Midpoint(const Label& l, bool below)
{
    const long n = static_cast<long>(l.digits.size());
    const bool power_of_ten = l.digits == "1" + std::string(static_cast<std::size_t>(n - 1), '0');
    if (below && power_of_ten)
        return Exact(std::string(static_cast<std::size_t>(n + 1), '9') + "5e" +
                     std::to_string(l.exponent - n - 2));
    // 10 digits -+ 5: "(digits - 1) 5" below, "digits 5" above.
    const std::string k = below ? std::to_string(std::stoll(l.digits) - 1) : l.digits;
    return Exact(k + "5e" + std::to_string(l.exponent - n - 1));
}

// A row is heavy where the arbiter's call costs a tenth of a second to
// seconds (df above 5e7, below the mode above all; df 1e12 seconds): the
// default run takes a few of them, the heavy suite (disabled by default)
// all.
bool Heavy(const std::string& df) { return std::strtod(df.c_str(), nullptr) > 5e7; }

// A few rows in every run, spread over the table.
template <class Row>
std::vector<Row> Sample(const std::vector<Row>& rows, std::size_t count)
{
    std::vector<Row> out;
    for (std::size_t i = 0; i < count && i < rows.size(); ++i)
        out.push_back(rows[i * rows.size() / count]);
    return out;
}

}  // namespace

namespace {

using Row = std::vector<std::string>;

// kind, tail, input, df, digits, label ("digits exponent").
std::vector<Row> Value_Rows(bool heavy)
{
    std::vector<Row> out;
    for (const auto& r : Read_Table("arbiter_values.tsv")) {
        if (r.size() != 6) {
            ADD_FAILURE() << "arbiter_values.tsv: a row of " << r.size() << " cells";
            continue;
        }
        if (Heavy(r[3]) == heavy)
            out.push_back(r);
    }
    return out;
}

void Check_Values(const std::vector<Row>& rows)
{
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
        else if (r[0] == "quantile" || r[0] == "log_quantile")
            got = Arbiter_Quantile_Label(in, df, upper, r[0] == "log_quantile", digits);
        else
            ADD_FAILURE() << "unknown kind";
        EXPECT_EQ(Text(got), r[5]);
    }
}

}  // namespace

TEST(Arbiter, Values_Of_30_And_50_Digits)
{
    const auto rows = Value_Rows(false);
    EXPECT_GT(rows.size(), 200u);
    Check_Values(rows);
    Check_Values(Sample(Value_Rows(true), 6));
}

// Questions that once took seconds to minutes a call (a label's exponent of
// 10^9 and more made as an exact power of ten; a lower tail at df 2^31
// whose ball the inputs' rounding kept wide): make_arbiter_fast_rows.py.
TEST(Arbiter, Labels_With_Huge_Exponents)
{
    const auto rows = Read_Table("arbiter_fast_rows.tsv");
    EXPECT_GE(rows.size(), 15u);
    Check_Values(rows);
}

// Tails just below 1, whose labels are nines (0.999999997), not the power
// of ten above them: make_arbiter_power_rows.py.
TEST(Arbiter, Labels_Just_Below_A_Power_Of_Ten)
{
    const auto rows = Read_Table("arbiter_power_rows.tsv");
    EXPECT_GE(rows.size(), 12u);
    Check_Values(rows);
}

TEST(DISABLED_Arbiter_Heavy, Values_Of_30_And_50_Digits) { Check_Values(Value_Rows(true)); }

namespace {

// Near-midpoint rows: form, input, df, label as printed, distance of the
// exact answer from the midpoint beside the label (> 0 above it).
struct Near_Row {
    std::string form, input, df, shown;
    double distance;
};

std::vector<Near_Row> Near_Rows(const std::string& name, bool heavy)
{
    std::vector<Near_Row> out;
    const auto rows = Read_Table(name);
    EXPECT_GE(rows.size(), 300u) << name;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        if (r.size() != 5) {
            ADD_FAILURE() << name << " row " << i;
            continue;
        }
        if (Heavy(r[2]) == heavy)
            out.push_back({r[0], r[1], r[2], r[3], std::strtod(r[4].c_str(), nullptr)});
    }
    return out;
}

// Tail probabilities 1e-20 to 1e-13 from a midpoint: the label, and the
// side of the midpoint.
void Check_Probabilities(const std::vector<Near_Row>& rows)
{
    for (const auto& r : rows) {
        SCOPED_TRACE(r.form + " x " + r.input + " df " + r.df);
        const bool upper = r.form == "upper_tail";
        ASSERT_TRUE(upper || r.form == "lower_tail");
        const Label want = Shown_Label(r.shown, 9);
        const Label got = Arbiter_Tail_Label(Exact(r.input), Exact(r.df), upper, false, 9);
        EXPECT_EQ(Text(got), Text(want));
        EXPECT_EQ(Format_Label(got, "."), r.shown);
        EXPECT_EQ(
            Arbiter_Tail_Sign(Exact(r.input), Exact(r.df), upper, Midpoint(want, r.distance > 0)),
            r.distance > 0 ? 1 : -1);
    }
}

// Quantiles 1e-20 to 1e-13 from a midpoint m: the label, and T(m) - p of
// the sign that puts the root on the table's side of m: above m where
// Q(m) > p (upper) or P(m) < p (lower).
void Check_Quantiles(const std::vector<Near_Row>& rows)
{
    for (const auto& r : rows) {
        SCOPED_TRACE(r.form + " p " + r.input + " df " + r.df);
        const bool upper = r.form == "upper_quantile";
        ASSERT_TRUE(upper || r.form == "lower_quantile");
        const Label want = Shown_Label(r.shown, 9);
        const Label got = Arbiter_Quantile_Label(Exact(r.input), Exact(r.df), upper, false, 9);
        EXPECT_EQ(Text(got), Text(want));
        const int above = r.distance > 0 ? 1 : -1;
        EXPECT_EQ(
            Arbiter_Tail_Sign(Midpoint(want, r.distance > 0), Exact(r.df), upper, Exact(r.input)),
            upper ? above : -above);
    }
}

}  // namespace

TEST(Arbiter_Near_Midpoint, Probabilities)
{
    const auto rows = Near_Rows("near_midpoint_probabilities.tsv", false);
    EXPECT_GT(rows.size(), 250u);
    Check_Probabilities(rows);
    Check_Probabilities(Sample(Near_Rows("near_midpoint_probabilities.tsv", true), 4));
}

TEST(Arbiter_Near_Midpoint, Quantiles)
{
    const auto rows = Near_Rows("near_midpoint_quantiles.tsv", false);
    EXPECT_GT(rows.size(), 250u);
    Check_Quantiles(rows);
    Check_Quantiles(Sample(Near_Rows("near_midpoint_quantiles.tsv", true), 3));
}

// Every heavy row: not in the default run (a minute or so in all);
// --gtest_also_run_disabled_tests runs them.
TEST(DISABLED_Arbiter_Heavy, Near_Midpoint_Probabilities)
{
    Check_Probabilities(Near_Rows("near_midpoint_probabilities.tsv", true));
}

TEST(DISABLED_Arbiter_Heavy, Near_Midpoint_Quantiles)
{
    Check_Quantiles(Near_Rows("near_midpoint_quantiles.tsv", true));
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
        EXPECT_EQ(Text(Arbiter_Tail_Label(zero, Exact(df), true, false, 30)),
                  "1" + std::string(29, '0') + " 1");
        EXPECT_EQ(Arbiter_Interval_Sign(one, one, Exact(df), zero), 0);
    }
    EXPECT_EQ(Text(Arbiter_Density_Label(zero, Exact("1.5"), false, 9)), "inf");
    EXPECT_EQ(Text(Arbiter_Density_Label(zero, Exact("2"), false, 9)), "500000000 0");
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

// Past the cap on precision, or on time, every question ends in
// Fault::Undecided, not in an answer. The time cap is shown on questions
// that no first step decides (mpmath, 300 digits): for df 2, Q(x) =
// e^(-x/2); m and m_below are e^-1 rounded up and down to 60 digits, and
// p, p_below are Q(x) for x = 2 + 5e-100 +- 1e-150, beside a midpoint of
// 100-digit labels. Either pair, decided on a ball's midpoint alone, gets
// one of its two answers wrong.
TEST(Arbiter, Cap_Ends_In_Undecided)
{
    const Exact_Number two = Exact("2");
    const Exact_Number m = Exact("0.367879441171442321595523770161460867445811131031767834507837");
    const Exact_Number p = Exact(
        "0.36787944117144232159552377016146086744581113103176783450783680169746149574489980335714"
        "7274345919643654657464983983414809366033252424912147173870831551956216412408221851166416"
        "93860742140460412429956091");
    const Exact_Number m_below = Exact(
        "0.367879441171442321595523770161460867445811131031767834507836");
    const Exact_Number p_below = Exact(
        "0.36787944117144232159552377016146086744581113103176783450783680169746149574489980335714"
        "7274345919643654657464983983414809366033252424912147173870831552324095853579664172761940"
        "70876888227204993543059268");
    // Decided where the limits leave room.
    EXPECT_EQ(Arbiter_Tail_Sign(two, two, true, m), -1);
    EXPECT_EQ(Arbiter_Tail_Sign(two, two, true, m_below), 1);
    EXPECT_EQ(Text(Arbiter_Quantile_Label(p, two, true, false, 100)),
              "2" + std::string(98, '0') + "1 1");
    EXPECT_EQ(Text(Arbiter_Quantile_Label(p_below, two, true, false, 100)),
              "2" + std::string(99, '0') + " 1");

    Arbiter_Limits bits;
    bits.max_precision_bits = 16;
    Arbiter_Limits time;
    time.max_seconds = 0;
    const std::vector<std::pair<const char*, std::function<void()>>> questions = {
        {"tail", [&] { Arbiter_Tail_Label(Exact("3"), Exact("1"), true, false, 30, bits); }},
        {"log tail", [&] { Arbiter_Tail_Label(Exact("3"), Exact("1"), false, true, 30, bits); }},
        {"density", [&] { Arbiter_Density_Label(Exact("3"), Exact("2.5"), false, 30, bits); }},
        {"interval",
         [&] { Arbiter_Interval_Label(Exact("1"), Exact("2"), Exact("3"), false, 30, bits); }},
        {"quantile",
         [&] { Arbiter_Quantile_Label(Exact("0.05"), Exact("1"), true, false, 30, bits); }},
        {"sign, bits", [&] { Arbiter_Tail_Sign(two, two, true, m, false, bits); }},
        {"sign, time", [&] { Arbiter_Tail_Sign(two, two, true, m, false, time); }},
        {"quantile, time", [&] { Arbiter_Quantile_Label(p, two, true, false, 100, time); }},
        // huge df (the methods for large df); the quantile at 100 digits,
        // since at 9 its midpoints lie so far from the root that 16 bits
        // prove the label
        {"huge df tail",
         [&] { Arbiter_Tail_Label(Exact("1e100"), Exact("1e100"), true, false, 30, bits); }},
        {"huge df density",
         [&] { Arbiter_Density_Label(Exact("1e100"), Exact("1e100"), true, 30, bits); }},
        {"huge df quantile",
         [&] { Arbiter_Quantile_Label(Exact("0.05"), Exact("1e40"), true, false, 100, bits); }},
        {"huge df sign",
         [&] { Arbiter_Tail_Sign(Exact("1e100"), Exact("1e100"), true, Exact("0.5"), false, bits); }},
    };
    for (const auto& [what, ask] : questions) {
        SCOPED_TRACE(what);
        try {
            ask();
            ADD_FAILURE() << "an answer past the cap";
        } catch (const Calc_Error& e) {
            EXPECT_EQ(e.kind(), Fault::Undecided);
        }
    }
}

// The time cap holds inside a step, not only between steps: a 100-digit
// P(2e6 < X <= 2e6 + 1e-1000) at df 2000002 (about 20 s uncapped: the two
// tails cancel some 3300 bits, and each of them near the mode at those
// precisions is a series of 10^5 terms) ends in Undecided under a cap of
// 0.2 s. The elapsed time is only compared with a bound far above the cap
// and far below the uncapped run, so a slow or busy machine cannot fail it;
// a deadline checked between precision steps alone would pass it.
TEST(Arbiter, Time_Cap_Holds_Within_A_Step)
{
    Arbiter_Limits limits;
    limits.max_seconds = 0.2;
    Exact_Number b;
    b.numerator = "2" + std::string(1006, '0');
    b.numerator.back() = '1';
    b.denominator = "1" + std::string(1000, '0');
    const auto begun = std::chrono::steady_clock::now();
    try {
        Arbiter_Interval_Label(Exact("2000000"), b, Exact("2000002"), false, 100, limits);
        ADD_FAILURE() << "an answer past the cap";
    } catch (const Calc_Error& e) {
        EXPECT_EQ(e.kind(), Fault::Undecided);
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    EXPECT_LT(elapsed, 5.0);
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
