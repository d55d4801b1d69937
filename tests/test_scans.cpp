// Dense scans over every degree of freedom the window computes, at the
// probabilities where the calculation changes course and beside them.
// Regression: at p = 0.5 (and 0.499 to 0.4999999) 168 of the df from 1 to
// 2842, the first 554, ended in "Floating point division by zero": the
// series quantile that aims the start search stepped from a point where
// the tail is flat far out of range. A sample of 400 random (p, df) had
// missed it.
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calc_error.h"
#include "chi_approx.h"
#include "chi_square.h"
#include "convert.h"
#include "critical_value.h"
#include "reference_table.h"

// Found by argument-dependent lookup, so beside the row's own type.
void PrintTo(const Quantile_Row& row, std::ostream* os) { *os << row.p_text << " df " << row.df; }

namespace {

constexpr int Last_DF = 2842;  // the last df that completes at p = 0.05

// The probabilities at which the calculation changes course, each with
// its neighbours: the median (where the series switch tails), 1e-8 (below
// it the tail is solved), 1 - 1e-6 (above it the tail decides the label),
// and the ends of the accepted range, 2^-64 and 1 - 2^-64, with the 1e-22 of
// the search limit.
std::vector<Extended> Course_Changes()
{
    std::vector<Extended> ps = {0x1p-64L,     1e-22L,          1e-19L, 0.05L,      0.95L,
                                1.0L - 1e-9L, 1.0L - 0x1p-60L, 0.499L, 0.4999999L, 0.501L};
    for (const Extended p : {0.5L, 1e-8L, 1e-6L, 1.0L - 1e-6L})
        for (const Extended rel : {-1e-10L, -1e-18L, 0.0L, 1e-18L, 1e-10L})
            ps.push_back(p * (1.0L + rel));
    return ps;
}

// The series quantile aims and bounds every search: for each df it must be
// a root of the series tail it inverts, never a point far out where the
// steps were thrown.
TEST(Chi_Quantile_Approx, IsTheRootForEveryDfAtEveryCourseChange)
{
    const std::vector<Extended> ps = Course_Changes();
    int failures = 0;
    for (int df = 1; df <= Last_DF && failures < 10; ++df) {
        Chi_DF = df;
        for (const Extended p : ps) {
            SCOPED_TRACE(testing::Message() << "df " << df << " p " << static_cast<double>(p));
            const bool lower = p > 0.5L;
            const Extended goal = lower ? std::log1p(-p) : std::log(p);
            Extended x = 0;
            try {
                x = Chi_Quantile_Approx(p);
            } catch (const Calc_Error& e) {
                ADD_FAILURE() << e.what();
                ++failures;
                continue;
            }
            ASSERT_TRUE(std::isfinite(x) && x > 0) << x;
            const Extended at = lower ? Chi_Log_Lower(x) : Chi_Log_Upper(x);
            if (!(std::fabs(at - goal) <= 1e-13L * std::fabs(goal))) {
                ADD_FAILURE() << "x " << static_cast<double>(x) << ": ln tail "
                              << static_cast<double>(at) << ", wanted "
                              << static_cast<double>(goal);
                ++failures;
            }
        }
        EXPECT_TRUE(std::isfinite(Chi_Search_Limit()));
    }
}

class Median_Scan : public ::testing::TestWithParam<Quantile_Row> {};

// The whole calculation at and beside the median, against mpmath
// (tests/reference/make_median_scan.py): every df from 540 to 700 and
// every tenth one up to the limit.
TEST_P(Median_Scan, GivesTheRoundedQuantile)
{
    const Quantile_Row& row = GetParam();
    Chi_DF = row.df;
    const std::string got = Format_General(
        Chi_Critical_Value(std::strtold(row.p_text.c_str(), nullptr)), ".");
    if (row.alt == "-")
        EXPECT_EQ(got, row.text);
    else
        EXPECT_TRUE(got == row.text || got == row.alt) << got;
}

INSTANTIATE_TEST_SUITE_P(Table, Median_Scan, ::testing::ValuesIn(Load_Quantiles("median_scan.tsv")),
                         [](const ::testing::TestParamInfo<Quantile_Row>& info) {
                             return Test_Name("p" + info.param.p_text + "_df" +
                                              std::to_string(info.param.df));
                         });

}  // namespace
