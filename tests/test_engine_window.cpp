// The engine beside the window's own calculation: the upper quantile's
// label is the window's Chi_Critical_Value label on every row of the
// project's quantile tables where the window gives a value (it stops with
// its range error for large df). A program of its own: the window's
// calculation takes about 10 ms a row.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "calc_error.h"
#include "chi_square.h"
#include "convert.h"
#include "critical_value.h"
#include "engine.h"
#include "reference_table.h"

namespace {

TEST(Engine_And_Window, SameLabelsOnTheQuantileTables)
{
    std::vector<Quantile_Row> rows = Load_Quantiles("quantiles.tsv");
    for (const auto& f : Read_Tsv("hard_quantiles.tsv"))
        rows.push_back({f.at(1), std::stoi(f.at(2)), f.at(3), "-", 0});
    int compared = 0;
    for (const Quantile_Row& row : rows) {
        SCOPED_TRACE("p " + row.p_text + " df " + std::to_string(row.df));
        const std::optional<Extended> p = Str_To_Real(row.p_text, ".");
        ASSERT_TRUE(p.has_value());
        if (!(1 - *p < 1))
            continue;
        Chi_DF = row.df;
        std::string window;
        try {
            window = Format_General(Chi_Critical_Value(*p), ".");
        } catch (const Calc_Error&) {
            continue;
        }
        EXPECT_EQ(Format_General(Chi2_Upper_Quantile(*p, row.df), "."), window);
        ++compared;
    }
    // All but the rows beyond the window's range.
    EXPECT_GT(compared, 1000);
}

}  // namespace
