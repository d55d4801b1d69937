// The chi-square distribution function and density: closed forms where
// they exist, the mpmath table elsewhere, and the errors.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chi_square.h"
#include "fp_checks.h"
#include "reference_table.h"
#include "solver.h"

namespace {

const Extended Sqrt_Pi = std::sqrt(3.14159265358979323846264338327950288L);

TEST(Gamma_Half, ProductFormulas)
{
    struct Row {
        Extended x, expected;
    };
    const Row rows[] = {
        {0.5L, Sqrt_Pi},
        {1.0L, 1.0L},
        {2.5L, 1.5L * (0.5L * Sqrt_Pi)},  // each product rounded, innermost first
        {5.0L, 24.0L},
        {11.0L, 3628800.0L},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<double>(r.x));
        EXPECT_TRUE(Gamma_Half(r.x) == r.expected) << std::hexfloat << Gamma_Half(r.x);
    }
}

TEST(Gamma_Half, HugeArgumentOverflowsInsteadOfExhaustingTheStack)
{
    // df = 2^31 - 1: the recursion would be half a billion levels deep.
    try {
        Gamma_Half(2147483647.0L / 2.0L);
        FAIL() << "no error";
    } catch (const Calc_Error& e) {
        EXPECT_STREQ(e.what(), "Floating point overflow");
    }
}

TEST(Cum_Chi_Dist, TwoDegreesOfFreedomIsExponential)
{
    Chi_DF = 2;
    for (Extended x : {0.001L, 0.5L, 2.0L, 7.0L, 30.0L, 100.0L}) {
        SCOPED_TRACE(static_cast<double>(x));
        const Extended F = 1.0L - std::exp(-x / 2.0L);
        const Extended f = std::exp(-x / 2.0L) / 2.0L;
        EXPECT_NEAR(static_cast<double>((Cum_Chi_Dist(x) - F) / F), 0.0, 1e-16);
        EXPECT_NEAR(static_cast<double>((DCum_Chi_Dist(x) - f) / f), 0.0, 1e-17);
    }
    EXPECT_NEAR(static_cast<double>(Cum_Chi_Dist(2.0L)), 0.632120559, 5e-10);
}

TEST(Cum_Chi_Dist, ZeroAtAndBelowZeroForAnyDf)
{
    for (int df : {1, 2, 3, 100, 4000}) {
        Chi_DF = df;
        EXPECT_EQ(Cum_Chi_Dist(0.0L), 0.0L);
        EXPECT_EQ(Cum_Chi_Dist(-5.0L), 0.0L);
    }
}

TEST(DCum_Chi_Dist, OneDegreeOfFreedomIsFiniteAndGrowsTowardsZero)
{
    Chi_DF = 1;
    Extended previous = 0;
    for (Extended x : {10.0L, 1.0L, 1e-10L, 1e-300L, 1e-4000L}) {
        const Extended f = DCum_Chi_Dist(x);
        EXPECT_TRUE(std::isfinite(f));
        EXPECT_GT(f, previous);
        previous = f;
    }
}

// The distribution function against 25-digit values. The start search of
// the solver relies on the computed values lying close to these; its safety
// margin (Rounding_Margin, 4e-16) was set from their measured error.
TEST(Cum_Chi_Dist, WithinOneEMinus15OfReference)
{
    Extended worst = 0;
    for (const Cdf_Row& row : Load_Cdf()) {
        Chi_DF = row.df;
        const Extended x = std::strtold(row.x_text.c_str(), nullptr);
        SCOPED_TRACE(testing::Message() << "df " << row.df << " x " << row.x_text);
        Extended F;
        try {
            F = Cum_Chi_Dist(x);
        } catch (const Calc_Error&) {
            // Only the power factor's overflow, for large df far out.
            EXPECT_GE(row.df, 2800);
            continue;
        }
        const Extended err = std::fabs(F - row.F);
        worst = std::max(worst, err);
        EXPECT_LT(static_cast<double>(err), 1e-15);
    }
    RecordProperty("worst_error", std::to_string(static_cast<double>(worst)));
}

// The guided start search treats F(k) < target - Rounding_Margin as proof
// that no smaller whole number is past the target. That holds while the
// error of the computed F rises by less than the margin from any point to
// a later one; checked at consecutive whole numbers far in the tail.
TEST(Cum_Chi_Dist, ErrorRisesFarLessThanTheSearchMargin)
{
    std::map<int, std::vector<Extended>> errors;
    for (const Cdf_Row& row : Load_Cdf("tail_windows.tsv")) {
        Chi_DF = row.df;
        errors[row.df].push_back(Cum_Chi_Dist(std::strtold(row.x_text.c_str(), nullptr)) - row.F);
    }
    ASSERT_EQ(errors.size(), 5u);
    for (const auto& [df, e] : errors) {
        SCOPED_TRACE(df);
        Extended rise = 0, largest = 0;
        for (std::size_t j = 0; j < e.size(); ++j) {
            largest = std::max(largest, std::fabs(e[j]));
            for (std::size_t i = 0; i < j; ++i)
                rise = std::max(rise, e[i] - e[j]);
        }
        EXPECT_LT(static_cast<double>(rise), static_cast<double>(Rounding_Margin / 10));
        EXPECT_LT(static_cast<double>(largest), static_cast<double>(Rounding_Margin / 2));
    }
}

TEST(Chi_Errors, MessagesAreTheUsersTexts)
{
    struct Row {
        const char* name;
        int df;
        Extended (*call)();
        const char* message;
    };
    const Row rows[] = {
        {"density_at_zero", 3, [] { return DCum_Chi_Dist(0.0L); },
         "Invalid value in DCum_Chi_Dist"},
        {"density_below_zero", 1, [] { return DCum_Chi_Dist(-1.0L); },
         "Invalid value in DCum_Chi_Dist"},
        {"normaliser_out_of_range", 4000, [] { return Cum_Chi_Dist(1.0L); },
         "Floating point overflow"},
        {"normaliser_product_3212", 3212, [] { return DCum_Chi_Dist(1.0L); },
         "Floating point overflow"},
        {"power_factor_out_of_range", 2843, [] { return Cum_Chi_Dist(3000.0L); },
         "Floating point overflow"},
        {"log_of_zero", 2, [] { return Power_Real(0.0L, 2.0L); },
         "Floating point division by zero"},
        {"log_of_negative", 2, [] { return Power_Real(-1.0L, 0.5L); },
         "Invalid floating point operation"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Chi_DF = r.df;
        try {
            r.call();
            ADD_FAILURE() << "no error";
        } catch (const Calc_Error& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
    // Nothing is left behind: the next calculation runs normally.
    Chi_DF = 3211;
    EXPECT_NO_THROW(DCum_Chi_Dist(1000.0L));
    Chi_DF = 1;
    EXPECT_NEAR(static_cast<double>(Cum_Chi_Dist(3.84145882L)), 0.95, 1e-9);
}

}  // namespace
