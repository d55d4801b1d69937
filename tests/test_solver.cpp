// The critical-value solver: the documented paths through Newton's
// iteration and the bisection fallback, the errors, and the guided start
// search against the plain one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "chi_approx.h"
#include "chi_square.h"
#include "critical_value.h"
#include "reference_table.h"
#include "solver.h"
#include "tails.h"

namespace {

// x rounded to 9 significant digits, as the 25-digit references are.
std::string Nine(Extended x)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.8Le", x);
    return buf;
}

std::string Nine(const std::string& value25)
{
    return Nine(std::strtold(value25.c_str(), nullptr));
}

struct Path {
    const char* name;
    const char* p;
    int df;
    Extended start;
    int newton_steps;
    bool bisected;
    Extended lo, hi;
    int bisection_steps;
    const char* nine_digits;  // the documented result
};

const Path Paths[] = {
    {"p05_df1", "0.05", 1, 4, 5, false, 0, 0, 0, "3.84145882e+00"},
    {"median_df2", "0.5", 2, 2, 5, false, 0, 0, 0, "1.38629436e+00"},
    // Seven steps land below 0 and halve x before Newton takes hold.
    {"p95_df1", "0.95", 1, 2, 16, false, 0, 0, 0, "3.93214000e-03"},
    // Nineteen halvings use up the steps; bisection from [2^-20, 2].
    {"p999_df1", "0.999", 1, 2, 20, true, 0x1p-20L, 2, 61, "1.57079715e-06"},
    // Near 1 the computed F moves in units of the last place and Newton
    // cannot settle; bisection from [0.5, 42].
    {"p1em10_df1", "1e-10", 1, 42, 20, true, 0.5L, 42, 40, "4.18214564e+01"},
};

void PrintTo(const Path& path, std::ostream* os) { *os << path.name; }

class Solver_Paths : public ::testing::TestWithParam<Path> {};

TEST_P(Solver_Paths, StartStepsBracketAndValue)
{
    const Path& c = GetParam();
    Chi_DF = c.df;
    Solve_Trace t;
    Extended x;
    Newton_Raphson(x, Cum_Chi_Dist, DCum_Chi_Dist, 1.0L - std::strtold(c.p, nullptr),
                   Solver_Tolerance, Chi_Solve_Options(), &t);
    EXPECT_EQ(t.start, c.start);
    EXPECT_EQ(t.newton_steps, c.newton_steps);
    EXPECT_EQ(t.bisected, c.bisected);
    if (c.bisected) {
        EXPECT_EQ(t.lo, c.lo);
        EXPECT_EQ(t.hi, c.hi);
        EXPECT_EQ(t.bisection_steps, c.bisection_steps);
    }
    EXPECT_EQ(Nine(x), c.nine_digits);
}

INSTANTIATE_TEST_SUITE_P(Documented, Solver_Paths, ::testing::ValuesIn(Paths),
                         [](const auto& info) { return std::string(info.param.name); });

// Every row of the reference table, to 9 digits: the distribution
// function's side for p >= 1e-8, the upper tail's below, answers under
// 1e-14 for p near 1, and p down to just above 2^-65.
TEST(Chi_Critical_Value, NineDigitsAgainstReference)
{
    for (const Quantile_Row& row : Load_Quantiles()) {
        const Extended p = std::strtold(row.p_text.c_str(), nullptr);
        SCOPED_TRACE(testing::Message() << "p " << row.p_text << " df " << row.df);
        Chi_DF = row.df;
        Extended x;
        try {
            x = Chi_Critical_Value(p);
        } catch (const Calc_Error& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        const std::string got = Nine(x);
        if (row.alt == "-")
            EXPECT_EQ(got, Nine(row.text));
        else
            EXPECT_TRUE(got == Nine(row.text) || got == Nine(row.alt)) << got;
    }
}

// The tail integral against 25-digit values, at points above the mode.
TEST(Chi_Upper_Tail, RelativeAccuracyAgainstReference)
{
    for (const Cdf_Row& row : Load_Cdf()) {
        const Extended x = std::strtold(row.x_text.c_str(), nullptr);
        if (x <= row.df || row.Q > 1e-3L)
            continue;
        SCOPED_TRACE(testing::Message() << "df " << row.df << " x " << row.x_text);
        Chi_DF = row.df;
        EXPECT_NEAR(static_cast<double>(Chi_Upper_Tail(x) / row.Q - 1), 0.0, 1e-14);
    }
}

// Regression: p = 0.99999999 with one degree of freedom showed
// 3.66373598E-15 (the bisection stopped on its absolute floor) where the
// answer is 1.57079633E-16.
TEST(Chi_Critical_Value, AnswersBelowTheAbsoluteFloor)
{
    Chi_DF = 1;
    EXPECT_EQ(Nine(Chi_Critical_Value(0.99999999L)), "1.57079633e-16");
    EXPECT_EQ(Nine(Chi_Critical_Value(0.999999999L)), "1.57079633e-18");
}

TEST(Chi_Critical_Value, OverflowLimitForPFiveHundredths)
{
    Chi_DF = 2842;
    EXPECT_EQ(Nine(Chi_Critical_Value(0.05L)), "2.96713589e+03");
    for (int df : {2843, 3211, 3212, 4000, 2147483647}) {
        SCOPED_TRACE(df);
        Chi_DF = df;
        try {
            Chi_Critical_Value(0.05L);
            ADD_FAILURE() << "no error";
        } catch (const Calc_Error& e) {
            EXPECT_EQ(e.kind(), Fault::Overflow);
            EXPECT_STREQ(e.what(), "Floating point overflow");
        }
    }
}

// Where the power factor of the integrand leaves the extended range during
// the start search, for p across the accepted range: the smallest df that
// ends in the overflow error, as measured on the calculation before it was
// made correctly rounded (the errors are to stay where they were); the df
// below it gives a value.
TEST(Chi_Critical_Value, OverflowLimitsStayWhereTheyWere)
{
    const struct {
        Extended p;
        int first_overflow;
    } limits[] = {
        {0.999999999L, 2909}, {0.9L, 2868},  {0.5L, 2857},   {0.05L, 2843},  {0.01L, 2837},
        {1e-4L, 2826},        {1e-8L, 2811}, {1e-12L, 2800}, {1e-19L, 2791},
    };
    for (const auto& limit : limits) {
        SCOPED_TRACE(testing::Message() << "p " << static_cast<double>(limit.p));
        Chi_DF = limit.first_overflow - 1;
        EXPECT_NO_THROW(Chi_Critical_Value(limit.p));
        Chi_DF = limit.first_overflow;
        try {
            Chi_Critical_Value(limit.p);
            ADD_FAILURE() << "no error at df " << limit.first_overflow;
        } catch (const Calc_Error& e) {
            EXPECT_EQ(e.kind(), Fault::Overflow);
        }
    }
}

// Two calculations with the same degrees of freedom at once, on two
// threads, each with its integrals split over threads of its own: every
// result must be the one a calculation alone gives, to the bit. Regression:
// the tail integrals once took their origin from a variable at module level,
// which the other calculation overwrote.
TEST(Chi_Critical_Value, TwoAtOnceGiveTheBitsOfOneAlone)
{
    Chi_DF = 300;
    const std::vector<Extended> ps = {1e-9L, 3e-12L, 0.05L, 1e-15L, 0.5L, 2e-10L};
    std::vector<Extended> alone(ps.size());
    for (std::size_t i = 0; i < ps.size(); ++i)
        alone[i] = Chi_Critical_Value(ps[i]);
    std::vector<Extended> first(ps.size()), second(ps.size());
    auto run = [&](std::vector<Extended>& out, bool reversed) {
        for (std::size_t i = 0; i < ps.size(); ++i) {
            const std::size_t k = reversed ? ps.size() - 1 - i : i;
            out[k] = Chi_Critical_Value(ps[k]);
        }
    };
    std::thread other(run, std::ref(second), true);
    run(first, false);
    other.join();
    for (std::size_t i = 0; i < ps.size(); ++i) {
        SCOPED_TRACE(static_cast<double>(ps[i]));
        EXPECT_TRUE(first[i] == alone[i]) << std::hexfloat << first[i] << " vs " << alone[i];
        EXPECT_TRUE(second[i] == alone[i]) << std::hexfloat << second[i] << " vs " << alone[i];
    }
}

// ln P(X > x) for 656 degrees of freedom and its slope -f/Q: flat to
// within e^-60 at x = 328, half the degrees of freedom, where the series
// quantile once started its steps at the median.
Extended Log_Q_656(Extended x)
{
    Chi_DF = 656;
    return Chi_Log_Upper(x);
}
Extended Log_Q_656_Slope(Extended x)
{
    Chi_DF = 656;
    return -std::exp(Chi_Log_Density(x) - Chi_Log_Upper(x));
}

// Regression: "chisquare 0.5 656" ended in "Floating point division by
// zero": the first plain step from 328 went to 7.8e23, where the slope is 0.
// Inside a bracket the same start reaches the median, 655.333454.
TEST(Newton_Iterate, BracketKeepsStepsFromAFlatStartInside)
{
    const Extended goal = std::log(0.5L);
    Solve_Trace trace;
    Extended x = 328;
    EXPECT_THROW(Newton_Iterate(x, Log_Q_656, Log_Q_656_Slope, goal, 1e-18L, 0, nullptr, trace),
                 Calc_Error);

    x = 328;
    Bracket bracket{0, 656, -1};
    ASSERT_TRUE(Newton_Iterate(x, Log_Q_656, Log_Q_656_Slope, goal, 1e-18L, 0, nullptr, trace, 0,
                               &bracket));
    EXPECT_EQ(Nine(x), "6.55333454e+02");
    EXPECT_LT(bracket.lo, x);
    EXPECT_GT(bracket.hi, x);
}

struct Event_Log {
    std::vector<std::string> events;
};
Event_Log Log;

TEST(Bisection, BadBracketShowsMessageThenRequestsTerminationAndCarriesOn)
{
    Set_Bisection_Host({[](const std::string& m) { Log.events.push_back("message:" + m); },
                        [] { Log.events.push_back("terminate"); }});
    Log.events.clear();
    Chi_DF = 2;
    // F is above 0.1 at both ends; every midpoint replaces Hi.
    Extended root = -1;
    Bisection(Cum_Chi_Dist, root, +1, 0.1L, 5.0L, 10.0L, 1e-12L);
    ASSERT_EQ(Log.events.size(), 2u);
    EXPECT_EQ(Log.events[0], "message:上限と下限の組み合わせが不適切です。");
    EXPECT_EQ(Log.events[1], "terminate");
    EXPECT_NEAR(static_cast<double>(root), 5.0, 1e-10);

    // A proper bracket says nothing.
    Log.events.clear();
    Bisection(Cum_Chi_Dist, root, +1, 0.5L, 0.5L, 2.0L, 1e-12L);
    EXPECT_TRUE(Log.events.empty());
    EXPECT_NEAR(static_cast<double>(root), 1.3862943611198906, 1e-11);
    Set_Bisection_Host({});
}

TEST(Find_Start, TargetBeyondReachIsAnErrorNotAHang)
{
    // With one or two degrees of freedom the computed F stays some units in
    // the last place below 1, so it never passes 1 - 1e-19.
    for (int df : {1, 2}) {
        SCOPED_TRACE(df);
        Chi_DF = df;
        Solve_Options hint = Chi_Solve_Options();
        Extended Fk;
        try {
            Find_Start(Cum_Chi_Dist, 1.0L - 1e-19L, hint, Fk);
            ADD_FAILURE() << "no error";
        } catch (const Calc_Error& e) {
            EXPECT_EQ(e.kind(), Fault::P_Too_Small);
            EXPECT_STREQ(e.what(), "上側確率 p が小さすぎて計算できません");
        }
        hint.guess = nullptr;
        EXPECT_THROW(Find_Start(Cum_Chi_Dist, 1.0L - 1e-19L, hint, Fk), Calc_Error);
    }
}

// The guided start search must reach the point a plain search from 2 would
// reach, with the same value or error, and so the same result.
struct Outcome {
    Extended start = 0, x = 0;
    std::string error;
};

Outcome Solve(Extended p, const Solve_Options& hint)
{
    Outcome o;
    Solve_Trace t;
    try {
        Newton_Raphson(o.x, Cum_Chi_Dist, DCum_Chi_Dist, 1.0L - p, Solver_Tolerance, hint, &t);
        o.start = t.start;
    } catch (const Calc_Error& e) {
        o.error = e.what();
    }
    return o;
}

void Expect_Same(const Outcome& fast, const Outcome& plain)
{
    EXPECT_EQ(fast.error, plain.error);
    EXPECT_EQ(fast.start, plain.start);
    EXPECT_TRUE(fast.x == plain.x) << std::hexfloat << fast.x << " vs " << plain.x;
}

const Extended Grid_P[] = {0.999999L, 0.9999L, 0.999L, 0.99L, 0.95L, 0.9L, 0.75L, 0.5L, 0.25L, 0.1L,
                           0.05L, 0.025L, 0.01L, 1e-3L, 1e-4L, 1e-5L, 1e-6L, 1e-7L, 1e-8L, 1e-9L,
                           1e-10L, 1e-11L, 1e-12L, 1e-13L, 1e-14L, 1e-15L,
                           // targets below the absolute margin of the search
                           0.9999999999999997L, 0.9999999999999999999L};

TEST(Find_Start, GuidedEqualsPlainForSmallDf)
{
    for (int df : {1, 2, 3, 4, 5, 6, 8, 10, 15, 20, 30, 50, 75, 100}) {
        Chi_DF = df;
        const Solve_Options guided = Chi_Solve_Options();
        const Solve_Options plain{nullptr, Chi_Search_Limit()};
        for (Extended p : Grid_P) {
            SCOPED_TRACE(testing::Message() << "df " << df << " p " << static_cast<double>(p));
            Expect_Same(Solve(p, guided), Solve(p, plain));
        }
    }
}

// For large df a search from 2 is not affordable; it starts instead where
// F is below the target by far more than any rounding (1e-12, a thousand
// times the worst error measured, or for tiny targets a thousandth of the
// target, where F is right to about 1e-15 relative), which the plain search
// passes without stopping.
bool Clearly_Below(Extended k, Extended target)
{
    try {
        return Cum_Chi_Dist(k) < target - std::min(1e-12L, target * 1e-3L);
    } catch (const Calc_Error&) {
        return false;
    }
}

TEST(Find_Start, GuidedEqualsPlainForLargeDf)
{
    for (int df : {300, 1000, 2000, 2800, 2842, 2843, 2900, 3211}) {
        Chi_DF = df;
        std::vector<Extended> ps{0.999999L, 0.5L, 0.05L, 1e-6L, 1e-9L};
        // Near the overflow limit the upper tail must fail exactly where
        // the search on the distribution function fails.
        if (df >= 2000 && df <= 2843)
            ps.insert(ps.end(), {1e-12L, 1e-15L});
        // p within 4e-16 of 1: a target below the search's absolute margin.
        if (df >= 1000)
            ps.insert(ps.end(), {0.9999999999999997L, 0.9999999999999999999L});
        for (Extended p : ps) {
            SCOPED_TRACE(testing::Message() << "df " << df << " p " << static_cast<double>(p));
            const Extended target = 1.0L - p;
            Extended from = std::floor(Chi_Start_Guess(target)) - 2;
            while (from > 2 && !Clearly_Below(from, target))
                from -= 8;
            Extended plain_k = 0, plain_F = 0;
            std::string plain_error;
            for (Extended k = std::max<Extended>(from, 2);; k += 1) {
                try {
                    plain_F = Cum_Chi_Dist(k);
                } catch (const Calc_Error& e) {
                    plain_error = e.what();
                    plain_k = k;
                    break;
                }
                if (plain_F > target) {
                    plain_k = k;
                    break;
                }
            }
            Extended fast_F = 0;
            std::string fast_error;
            Extended fast_k = 0;
            try {
                fast_k = Find_Start(Cum_Chi_Dist, target, Chi_Solve_Options(), fast_F);
            } catch (const Calc_Error& e) {
                fast_error = e.what();
            }
            EXPECT_EQ(fast_error, plain_error);
            if (plain_error.empty()) {
                EXPECT_EQ(fast_k, plain_k);
                EXPECT_TRUE(fast_F == plain_F);
            }
            std::string solve_error;
            try {
                Chi_Critical_Value(p);
            } catch (const Calc_Error& e) {
                solve_error = e.what();
            }
            EXPECT_EQ(solve_error, plain_error);
        }
    }
}

}  // namespace
