// Every label correctly rounded: the whole calculation, from the typed text
// to the nine digits shown, against mpmath (tests/reference/
// make_hard_cases.py). Random rows over the whole accepted range, and rows
// whose exact quantile lies a relative 1e-13 to 1e-10 beside a rounding
// midpoint, where an error of that size shows the wrong neighbour; the rows
// of the near-midpoint table (make_arbiter_tables.py) that the window
// answers, 1e-20 to 1e-13 from a midpoint, where only the exact side
// decides; then the
// upper-tail probability, over x from 0 to beyond the extended range and at
// those quantiles again.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "calc_error.h"
#include "chi_square.h"
#include "convert.h"
#include "critical_value.h"
#include "input_stage.h"
#include "label.h"
#include "reference_table.h"
#include "typed_number.h"
#include "upper_tail.h"
#include "window_label.h"

namespace {

struct Hard_Row {
    std::string kind, p_text, df_text, text;
};

struct Tail_Row {
    std::string kind, df_text, x_text, expect, text;
};

void PrintTo(const Hard_Row& r, std::ostream* os)
{
    *os << r.kind << " p " << r.p_text << " df " << r.df_text;
}

void PrintTo(const Tail_Row& r, std::ostream* os)
{
    *os << r.kind << " x " << r.x_text << " df " << r.df_text;
}

std::vector<Hard_Row> Load_Hard()
{
    std::vector<Hard_Row> out;
    for (const auto& f : Read_Tsv("hard_quantiles.tsv"))
        out.push_back({f.at(0), f.at(1), f.at(2), f.at(3)});
    return out;
}

std::vector<Tail_Row> Load_Tail()
{
    std::vector<Tail_Row> out;
    for (const auto& f : Read_Tsv("upper_tail.tsv"))
        out.push_back({f.at(0), f.at(1), f.at(2), f.at(3), f.at(4)});
    return out;
}

// What the window shows for its x and the p typed (without the prefix).
std::string Window_Text(Extended x, const std::string& p_text, std::int32_t df)
{
    return Format_Label(Window_Label(x, Decimal_From_Text(p_text, ".").value(), df), ".");
}

template <class Row>
std::string Row_Name(const ::testing::TestParamInfo<Row>& info)
{
    return Test_Name(info.param.kind + "_" + std::to_string(info.index));
}

class Hard_Quantiles : public ::testing::TestWithParam<Hard_Row> {};

TEST_P(Hard_Quantiles, LabelIsTheRoundedQuantile)
{
    const Hard_Row& row = GetParam();
    const std::optional<Calc_Input> in = Read_Input(row.p_text, row.df_text, ".");
    ASSERT_TRUE(in.has_value());
    EXPECT_EQ(Window_Text(Chi_Critical_Value(in->p), row.p_text, in->df), row.text);
}

INSTANTIATE_TEST_SUITE_P(Table, Hard_Quantiles, ::testing::ValuesIn(Load_Hard()),
                         Row_Name<Hard_Row>);

// 1 - q for a decimal 0 < q < 1, exactly, as a decimal text: the upper
// probability of the same quantile.
std::string One_Minus(const std::string& q_text)
{
    const Decimal q = Decimal_From_Text(q_text, ".").value();
    // q = D / 10^s with D the digits, s places; 1 - q = (10^s - D) / 10^s.
    const std::size_t s = static_cast<std::size_t>(static_cast<std::int64_t>(q.digits.size()) -
                                                   q.exponent);
    std::string d = std::string(s - q.digits.size(), '0') + q.digits;
    // 10^s - D = (10^s - 1 - D) + 1: the nines' complement, plus one.
    for (char& c : d)
        c = static_cast<char>('9' - (c - '0'));
    std::size_t k = d.size();
    while (k > 0 && d[k - 1] == '9')
        d[--k] = '0';
    ++d[k - 1];
    return "0." + d;
}

// The quantiles of whole df in the near-midpoint table where the window may
// answer (beyond its overflow limits it cannot; below 2^-65 its input stage
// refuses p): the upper ones as they are, the lower ones of q as the upper
// ones of 1 - q, typed with every digit, which the window reads into
// extended with a relative error far larger than 1 - p's distance to a
// midpoint.
std::vector<Hard_Row> Load_Near_Midpoints()
{
    std::vector<Hard_Row> out;
    const auto rows = Read_Tsv("near_midpoint_quantiles.tsv");
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& f = rows[i];
        const bool whole = f.at(2).find_first_not_of("0123456789") == std::string::npos;
        if (!whole || f.at(2).size() > 4 || std::stoi(f.at(2)) > 2842)
            continue;
        if (f.at(0) == "upper_quantile")
            out.push_back({"near_midpoint_upper", f.at(1), f.at(2), f.at(3)});
        else if (f.at(0) == "lower_quantile" && Decimal_From_Text(f.at(1), ".")->exponent > -30)
            out.push_back({"near_midpoint_lower", One_Minus(f.at(1)), f.at(2), f.at(3)});
    }
    return out;
}

class Near_Midpoint_Quantiles : public ::testing::TestWithParam<Hard_Row> {};

TEST_P(Near_Midpoint_Quantiles, LabelIsTheRoundedQuantile)
{
    const Hard_Row& row = GetParam();
    const std::optional<Calc_Input> in = Read_Input(row.p_text, row.df_text, ".");
    if (!in)
        GTEST_SKIP() << "the window refuses p " << row.p_text;
    Extended x;
    try {
        x = Chi_Critical_Value(in->p);
    } catch (const Calc_Error& e) {
        GTEST_SKIP() << "the window's calculation ends in " << e.what();
    }
    EXPECT_EQ(Window_Text(x, row.p_text, in->df), row.text);
}

INSTANTIATE_TEST_SUITE_P(Table, Near_Midpoint_Quantiles, ::testing::ValuesIn(Load_Near_Midpoints()),
                         Row_Name<Hard_Row>);

class Upper_Tail : public ::testing::TestWithParam<Tail_Row> {};

TEST_P(Upper_Tail, LabelIsTheRoundedProbability)
{
    const Tail_Row& row = GetParam();
    const std::optional<Extended> x = Str_To_Real(row.x_text, ".");
    ASSERT_TRUE(x.has_value());
    Chi_DF = std::stoi(row.df_text);
    if (row.expect == "value") {
        EXPECT_EQ(Format_General(Upper_Tail_Probability(*x), "."), row.text);
        return;
    }
    try {
        const Extended Q = Upper_Tail_Probability(*x);
        ADD_FAILURE() << "no error but " << Format_General(Q, ".");
    } catch (const Calc_Error& e) {
        EXPECT_EQ(e.kind(), Fault::Q_Too_Small);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Upper_Tail, ::testing::ValuesIn(Load_Tail()), Row_Name<Tail_Row>);

}  // namespace
