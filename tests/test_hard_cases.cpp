// Every label correctly rounded: the whole calculation, from the typed text
// to the nine digits shown, against mpmath (tests/reference/
// make_hard_cases.py). Random rows over the whole accepted range, and rows
// whose exact quantile lies a relative 1e-13 to 1e-10 beside a rounding
// midpoint, where an error of that size shows the wrong neighbour; then the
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
#include "reference_table.h"
#include "upper_tail.h"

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
    EXPECT_EQ(Format_General(Chi_Critical_Value(in->p), "."), row.text);
}

INSTANTIATE_TEST_SUITE_P(Table, Hard_Quantiles, ::testing::ValuesIn(Load_Hard()),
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
