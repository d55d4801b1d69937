// Extreme inputs through the whole calculation, as the Calculate command
// runs it: the input stage, then the critical value. Every input the stage
// accepts must end in a value or in a Calc_Error with a message; where the
// outcome is known (tests/reference/extremes_reference.tsv, from mpmath) it must be
// that outcome: the 9-digit text or the overflow error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "chi_square.h"
#include "convert.h"
#include "critical_value.h"
#include "input_stage.h"
#include "reference_table.h"

namespace {

struct Extreme {
    std::string p_text, df_text;
    std::string expect;  // refused, value, near, overflow or either
    std::string text, alt;
    long double value = 0;
};

// What a case is called in test lists: the two texts as typed.
void PrintTo(const Extreme& c, std::ostream* os)
{
    *os << "p \"" << c.p_text << "\", df \"" << c.df_text << "\"";
}

std::vector<Extreme> Load_Extremes()
{
    std::vector<Extreme> out;
    for (const auto& f : Read_Tsv("extremes_reference.tsv"))
        out.push_back(
            {f.at(0), f.at(1), f.at(2), f.at(3), f.at(4), std::strtold(f.at(5).c_str(), nullptr)});
    return out;
}

std::string Case_Name(const ::testing::TestParamInfo<Extreme>& info)
{
    return Test_Name(std::to_string(info.index) + "_p_" + info.param.p_text + "_df_" +
                     info.param.df_text);
}

class Extremes : public ::testing::TestWithParam<Extreme> {};

TEST_P(Extremes, EndInTheKnownOutcome)
{
    const Extreme& c = GetParam();
    const auto input = Read_Input(c.p_text, c.df_text, ".");
    if (c.expect == "refused") {
        EXPECT_FALSE(input);
        return;
    }
    ASSERT_TRUE(input);

    std::optional<std::string> shown, error;
    Extended x = 0;
    try {
        x = Chi_Critical_Value(input->p);
        EXPECT_TRUE(std::isfinite(x) && x > 0) << "x = " << static_cast<double>(x);
        shown = Format_General(x, ".");
    } catch (const Calc_Error& e) {
        error = e.what();
    } catch (const std::exception& e) {
        FAIL() << "not a Calc_Error: " << e.what();
    }
    ASSERT_TRUE(shown || (error && !error->empty())) << "an error without a message";

    // "near" rows once came out right to 4 digits only, where the integral
    // from 0 was below the integrator's absolute stop; the lower tail now
    // decides them, and they must show all nine digits too.
    if (c.expect == "value" || c.expect == "near") {
        ASSERT_FALSE(error) << *error;
        EXPECT_TRUE(*shown == c.text || *shown == c.alt) << *shown << ", expected " << c.text;
    } else if (c.expect == "overflow") {
        EXPECT_EQ(error.value_or("a value, " + shown.value_or("")), "Floating point overflow");
    } else {
        ASSERT_EQ(c.expect, "either");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Extremes, ::testing::ValuesIn(Load_Extremes()), Case_Name);

}  // namespace
