// The fast phase's tails (gamma/gamma_tails.h) against mpmath
// (tests/reference/make_fast_tail_tables.py, fast_tails.tsv): for real df
// from 1e-6 to 1e12 and x from the smallest subnormal to 1e4000, each
// logarithm within its stated bound of the exact one, the bound itself
// tight where the value is ordinary, and every method's region reached.
//
// Regions of df in the table: "tiny" (1e-6, 0.001: P near 1 for moderate
// x, the series of Q for a < 1 and y < 1), "small" (0.01 to 1.9: a below
// 1), "whole" and "half" (the finite sums up to 40, the exact ln Gamma
// below 32), "real" (non-whole df: the series, the fraction, Temme's
// expansion from 100), "large" (1e6 to 1e12: Stirling's form of the prefix,
// Temme's expansion, the far tails). Each row's last field says which x it
// places where (y/a at the regions' edges a/2, a, 2a; y = 1 and 1000; far
// tails; subnormal x, where x/2 rounds).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "direct_tail.h"
#include "gamma_tails.h"
#include "reference_table.h"

namespace {

struct Special_Row {
    std::string x_text, df_text, lnP, lnQ, note;
};

std::vector<Special_Row> Load()
{
    std::vector<Special_Row> out;
    for (const auto& f : Read_Tsv("fast_tails.tsv"))
        out.push_back({f.at(0), f.at(1), f.at(2), f.at(3), f.at(4)});
    return out;
}

long double Read(const std::string& text) { return std::strtold(text.c_str(), nullptr); }

const std::vector<Special_Row>& Rows()
{
    static const std::vector<Special_Row> rows = Load();
    return rows;
}

}  // namespace

// Every row, both tails: within the bound of mpmath's 25 digits, and the
// bound below 1e-15 of max(1, |ln T|) (a relative 1e-15 on the tail where
// it is ordinary, 1e-15 of the logarithm far out).
TEST(Special_Tails, WithinTheirBoundsAndTight)
{
    std::set<int> methods;
    for (const Special_Row& row : Rows()) {
        const long double x = Read(row.x_text), df = Read(row.df_text);
        for (const bool upper : {false, true}) {
            SCOPED_TRACE(row.note + " x=" + row.x_text + " df=" + row.df_text +
                         (upper ? " upper" : " lower"));
            const long double want = Read(upper ? row.lnQ : row.lnP);
            const Fast_Tail f = Fast_Log_Tail(x, df, upper);
            methods.insert(static_cast<int>(f.method));
            ASSERT_TRUE(std::isfinite(f.error)) << "method " << static_cast<int>(f.method);
            const long double slack = 1e-24L * std::fabs(want) + 0x1p-70L;
            EXPECT_LE(std::fabs(f.log_value - want), f.error + slack)
                << "method " << static_cast<int>(f.method) << " got " << f.log_value << " bound "
                << f.error;
            EXPECT_LE(f.error, 1e-15L * std::fmax(1.0L, std::fabs(want)))
                << "method " << static_cast<int>(f.method);
        }
    }
    // Every region of the fast phase is reached by some row.
    for (const Tail_Method m : {Tail_Method::Series, Tail_Method::Fraction, Tail_Method::Finite_Sum,
                                Tail_Method::Uniform, Tail_Method::Small_A})
        EXPECT_TRUE(methods.count(static_cast<int>(m))) << "method " << static_cast<int>(m);
}

// x = 0, df out of reach, infinite x.
TEST(Special_Tails, Ends)
{
    const long double inf = std::numeric_limits<long double>::infinity();
    EXPECT_EQ(Fast_Log_Tail(0, 3, true).log_value, 0);
    EXPECT_EQ(Fast_Log_Tail(0, 0.5L, false).log_value, -inf);
    EXPECT_EQ(Fast_Log_Tail(inf, 2.5L, true).log_value, -inf);
    EXPECT_EQ(Fast_Log_Tail(inf, 2.5L, false).log_value, 0);
    // df whose half is not exact, or not finite: no bound claimed.
    EXPECT_FALSE(std::isfinite(Fast_Log_Tail(1, 0x1p-16400L, true).error));
    EXPECT_FALSE(std::isfinite(Fast_Log_Tail(1, inf, true).error));
}

// Temme's expansion gives the slope x f / T of the tail it computes (and
// of the other one, from the same terms) with a bound: each within it of
// mpmath's (tests/reference/make_uniform_slopes.py, uniform_slopes.tsv), at
// 120 points with a from 50 to 2e4 across the region, and given at most of
// them.
TEST(Special_Tails, TemmeSlopesWithinTheirBounds)
{
    int given = 0, asked = 0;
    for (const auto& f : Read_Tsv("uniform_slopes.tsv")) {
        const long double x = Read(f.at(0)), df = Read(f.at(1));
        for (const bool upper : {false, true}) {
            const long double want = Read(f.at(upper ? 3 : 2));
            const Fast_Tail t = Fast_Log_Tail(x, df, upper, Tail_Extra::None);
            ASSERT_EQ(t.method, Tail_Method::Uniform) << f.at(0) << " " << f.at(1);
            ++asked;
            if (std::isnan(t.slope))
                continue;
            ++given;
            EXPECT_LE(t.slope_error, 1e-6L);
            EXPECT_LE(std::fabs(t.slope / want - 1), t.slope_error + 1e-24L)
                << "x " << f.at(0) << " df " << f.at(1) << (upper ? " Q" : " P") << " slope "
                << static_cast<double>(t.slope) << " want " << f.at(upper ? 3 : 2);
        }
    }
    EXPECT_GE(given, asked * 9 / 10);
}

// The tails themselves for whole df below 64 (the finite sums, their
// complements, the series of P below the mode): each within its relative
// bound of mpmath's (tests/reference/make_direct_tail_table.py,
// direct_tails.tsv), the bound below 1e-16, and the slope x f / T within
// 1e-16 relative, at 20 df from 1 to 63 (every stretch of the sums'
// coefficients) and x from 2^-60 to 2000.
TEST(Special_Tails, DirectTailsWithinTheirBounds)
{
    for (const auto& f : Read_Tsv("direct_tails.tsv")) {
        const long double x = Read(f.at(0)), df = Read(f.at(1));
        for (const bool upper : {false, true}) {
            SCOPED_TRACE(f.at(6) + " x=" + f.at(0) + " df=" + f.at(1) + (upper ? " Q" : " P"));
            const long double want = Read(f.at(upper ? 3 : 2));
            const long double want_slope = Read(f.at(upper ? 5 : 4));
            const Direct_Tail d = Fast_Direct_Tail(x, df, upper);
            ASSERT_TRUE(std::isfinite(d.rel_error));
            EXPECT_LE(std::fabs(d.value - want), (d.rel_error + 1e-28L) * want)
                << "got " << d.value << " bound " << d.rel_error;
            EXPECT_LE(d.rel_error, 1e-16L);
            EXPECT_LE(std::fabs(d.slope / want_slope - 1), 1e-16L)
                << "slope " << d.slope << " want " << want_slope;
        }
    }
}
