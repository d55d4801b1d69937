// The engine beside the window's own calculation: the upper quantile's
// label, for p as typed, is the calculator window's label on every row of
// the project's quantile tables and of the near-midpoint table where the
// window gives a value (it stops with its range error for large df and
// refuses p at or below 2^-65). A program of its own: the window's
// calculation takes about 10 ms a row.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "calc_error.h"
#include "chi_square.h"
#include "critical_value.h"
#include "input_stage.h"
#include "label.h"
#include "question.h"
#include "reference_table.h"
#include "typed_number.h"
#include "window_label.h"

namespace {

struct Row {
    std::string p_text, df_text;
};

TEST(Engine_And_Window, SameLabelsOnTheQuantileTables)
{
    std::vector<Row> rows;
    for (const Quantile_Row& q : Load_Quantiles("quantiles.tsv"))
        rows.push_back({q.p_text, std::to_string(q.df)});
    for (const auto& f : Read_Tsv("hard_quantiles.tsv"))
        rows.push_back({f.at(1), f.at(2)});
    const auto near = Read_Tsv("near_midpoint_quantiles.tsv");
    for (std::size_t i = 1; i < near.size(); ++i)
        if (near[i].at(0) == "upper_quantile" && near[i].at(2).size() <= 4 &&
            near[i].at(2).find_first_not_of("0123456789") == std::string::npos)
            rows.push_back({near[i].at(1), near[i].at(2)});
    int compared = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE("p " + row.p_text + " df " + row.df_text);
        const std::optional<Calc_Input> in = Read_Input(row.p_text, row.df_text, ".");
        if (!in)
            continue;
        Label window;
        try {
            window = Window_Label(Chi_Critical_Value(in->p),
                                  Decimal_From_Text(row.p_text, ".").value(), in->df);
        } catch (const Calc_Error&) {
            continue;
        }
        Question q;
        q.form = Form::Upper_Quantile;
        q.a = Typed_From_Text(row.p_text, ".").value();
        q.df = Typed_From_Text(row.df_text, ".").value();
        const Answer engine = Ask(q);
        ASSERT_FALSE(engine.fault);
        EXPECT_EQ(Format_Label(engine.labels.at(0), "."), Format_Label(window, "."));
        ++compared;
    }
    // All but the rows beyond the window's range.
    EXPECT_GT(compared, 1000);
}

}  // namespace
