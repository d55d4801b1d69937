// The constants of the fast tails are the extended numbers nearest to pi,
// 2 pi, sqrt(pi), ln 2 and ln(2 pi)/2 (tests/reference/make_fast_constants.py,
// mpmath): every bound in gamma/ counts each as one rounding of its own,
// so a constant off by a few units in its last place breaks them unseen
// wherever the error it adds stays below the slack of the bound around it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "log_gamma.h"
#include "reference_table.h"

namespace {

TEST(Special_Constants, EachTheNearestExtendedNumber)
{
    const std::map<std::string, Extended> constants = {
        {"Pi", special::Pi},
        {"Two_Pi", special::Two_Pi},
        {"Sqrt_Pi", special::Sqrt_Pi},
        {"Ln_2", special::Ln_2},
        {"Half_Ln_Two_Pi", special::Half_Ln_Two_Pi},
    };
    const auto rows = Read_Tsv("fast_constants.tsv");
    ASSERT_EQ(rows.size(), constants.size());
    for (const auto& f : rows) {
        const Extended want = std::strtold(f.at(2).c_str(), nullptr);
        EXPECT_EQ(constants.at(f.at(0)), want) << f.at(0) << " should be " << f.at(1);
    }
}

}  // namespace
