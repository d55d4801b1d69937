// The engine against mpmath (tests/reference/make_engine_tables.py): the
// fast tails within the error bound each region states, the labels of both
// tails, of intervals and of both quantiles over df 1 to 2147483647 and p
// down to the bottom of the extended range (rows beside rounding midpoints
// among them), the round trip of each quantile through its tail, the
// window's own critical values on the project's quantile tables, the errors,
// and two threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "calc_error.h"
#include "chi_square.h"
#include "convert.h"
#include "engine.h"
#include "gamma_tails.h"
#include "reference_table.h"

namespace {

Extended Read(const std::string& text)
{
    const std::optional<Extended> v = Str_To_Real(text, ".");
    if (!v)
        throw std::runtime_error("unreadable number " + text);
    return *v;
}

// The label the engine gives, or the error's kind as a word.
template <class Call>
std::string Outcome(const Call& call)
{
    try {
        return Format_General(call(), ".");
    } catch (const Calc_Error& e) {
        switch (e.kind()) {
        case Fault::Q_Too_Small:
        case Fault::Lower_Too_Small:
        case Fault::Interval_Too_Small:
            return "too_small";
        case Fault::Underflow:
            return "underflow";
        default:
            return std::string("error: ") + e.what();
        }
    }
}

struct Tail_Row {
    std::string kind, df_text, x_text, lnP, lnQ, P_text, Q_text, side;
};

void PrintTo(const Tail_Row& r, std::ostream* os)
{
    *os << r.kind << " df " << r.df_text << " x " << r.x_text;
}

std::vector<Tail_Row> Load_Tails()
{
    std::vector<Tail_Row> out;
    for (const auto& f : Read_Tsv("engine_tails.tsv"))
        out.push_back({f.at(0), f.at(1), f.at(2), f.at(3), f.at(4), f.at(5), f.at(6), f.at(7)});
    return out;
}

struct Quantile_Case {
    std::string kind, tail, p_text, df_text, text;
};

void PrintTo(const Quantile_Case& r, std::ostream* os)
{
    *os << r.kind << " " << r.tail << " p " << r.p_text << " df " << r.df_text;
}

std::vector<Quantile_Case> Load_Engine_Quantiles()
{
    std::vector<Quantile_Case> out;
    for (const auto& f : Read_Tsv("engine_quantiles.tsv"))
        out.push_back({f.at(0), f.at(1), f.at(2), f.at(3), f.at(4)});
    return out;
}

template <class Row>
std::string Row_Name(const ::testing::TestParamInfo<Row>& info)
{
    return Test_Name(info.param.kind + "_" + std::to_string(info.index));
}

// ------------------------------------------------------------ tails

class Engine_Tails : public ::testing::TestWithParam<Tail_Row> {};

// The fast phase's logarithm of each tail lies within its stated bound of
// mpmath's (whose 25 digits are exact to far below any bound here).
TEST_P(Engine_Tails, FastTailsWithinTheirBounds)
{
    const Tail_Row& row = GetParam();
    const Extended x = Read(row.x_text);
    const std::int32_t df = std::stoi(row.df_text);
    for (const bool upper : {false, true}) {
        SCOPED_TRACE(upper ? "upper" : "lower");
        const std::string& ref = upper ? row.lnQ : row.lnP;
        const Fast_Tail f = Fast_Log_Tail(x, df, upper);
        if (ref == "-inf") {
            EXPECT_EQ(f.log_value, -std::numeric_limits<Extended>::infinity());
            continue;
        }
        const Extended want = Read(ref);
        ASSERT_TRUE(std::isfinite(f.error));
        // The reference's 25 digits leave up to 5e-25 of its size.
        const Extended slack = 1e-24L * std::fabs(want) + 0x1p-64L;
        EXPECT_LE(std::fabs(f.log_value - want), f.error + slack)
            << "method " << static_cast<int>(f.method) << " got " << f.log_value;
    }
}

// The engine's labels of both tails, and the error below the range.
TEST_P(Engine_Tails, LabelsOfBothTails)
{
    const Tail_Row& row = GetParam();
    const Extended x = Read(row.x_text);
    const std::int32_t df = std::stoi(row.df_text);
    if (row.side != "upper") {
        EXPECT_EQ(Outcome([&] { return Chi2_Lower_Probability(x, df); }), row.P_text);
    }
    if (row.side != "lower") {
        EXPECT_EQ(Outcome([&] { return Chi2_Upper_Probability(x, df); }), row.Q_text);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Engine_Tails, ::testing::ValuesIn(Load_Tails()),
                         Row_Name<Tail_Row>);

// ------------------------------------------------------------ intervals

struct Interval_Row {
    std::string kind, df_text, a_text, b_text, text;
};

void PrintTo(const Interval_Row& r, std::ostream* os)
{
    *os << "df " << r.df_text << " (" << r.a_text << ", " << r.b_text << "]";
}

std::vector<Interval_Row> Load_Intervals()
{
    std::vector<Interval_Row> out;
    for (const auto& f : Read_Tsv("engine_intervals.tsv"))
        out.push_back({f.at(0), f.at(1), f.at(2), f.at(3), f.at(4)});
    // The example.
    out.push_back({"example", "10", "3", "20", "0.952171376"});
    return out;
}

class Engine_Intervals : public ::testing::TestWithParam<Interval_Row> {};

TEST_P(Engine_Intervals, LabelOfTheInterval)
{
    const Interval_Row& row = GetParam();
    const Extended a = Read(row.a_text), b = Read(row.b_text);
    const std::int32_t df = std::stoi(row.df_text);
    EXPECT_EQ(Outcome([&] { return Chi2_Interval_Probability(a, b, df); }), row.text);
}

INSTANTIATE_TEST_SUITE_P(Table, Engine_Intervals, ::testing::ValuesIn(Load_Intervals()),
                         Row_Name<Interval_Row>);

// ------------------------------------------------------------ quantiles

Extended Quantile(const Quantile_Case& row, Extended p)
{
    const std::int32_t df = std::stoi(row.df_text);
    return row.tail == "upper" ? Chi2_Upper_Quantile(p, df) : Chi2_Lower_Quantile(p, df);
}

class Engine_Quantiles : public ::testing::TestWithParam<Quantile_Case> {};

TEST_P(Engine_Quantiles, LabelIsTheRoundedQuantile)
{
    const Quantile_Case& row = GetParam();
    const Extended p = Read(row.p_text);
    EXPECT_EQ(Outcome([&] { return Quantile(row, p); }), row.text);
}

// The quantile's value put through its own tail gives p back to 9 digits,
// wherever the tail's slope lets 64 bits of x carry them (|d ln T / d ln x|
// below 1e9).
TEST_P(Engine_Quantiles, RoundTripThroughTheTail)
{
    const Quantile_Case& row = GetParam();
    if (row.text == "underflow")
        return;
    const Extended p = Read(row.p_text);
    const std::int32_t df = std::stoi(row.df_text);
    const Extended x = Quantile(row, p);
    const bool upper = row.tail == "upper";
    const Extended back = upper ? Chi2_Upper_Probability(x, df) : Chi2_Lower_Probability(x, df);
    const bool small = p <= 0.5L;
    // Compared on the smaller tail, where p's digits are.
    const Extended t = small ? p : 1 - p;
    const Extended t_back = small ? back : 1 - back;
    EXPECT_NEAR(t_back / t, 1.0L, 1e-9L) << Format_General(x, ".");
}

INSTANTIATE_TEST_SUITE_P(Table, Engine_Quantiles, ::testing::ValuesIn(Load_Engine_Quantiles()),
                         Row_Name<Quantile_Case>);

// The examples of both quantiles.
TEST(Engine_Examples, Quantiles)
{
    struct Case {
        bool upper;
        Extended p;
        std::int32_t df;
        const char* text;
    };
    const Case cases[] = {
        {false, 1e-300L, 1, "1.57079633E-600"}, {false, 0.05L, 1, "0.00393214"},
        {false, 0.025L, 10, "3.24697278"},      {true, 0.025L, 10, "20.4831774"},
        {true, 0.05L, 5, "11.0704977"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Extended x = c.upper ? Chi2_Upper_Quantile(c.p, c.df)
                                   : Chi2_Lower_Quantile(c.p, c.df);
        EXPECT_EQ(Format_General(x, "."), c.text);
    }
    EXPECT_EQ(Format_General(Chi2_Upper_Probability(12, 5), "."), "0.0347877805");
    EXPECT_EQ(Format_General(Chi2_Lower_Probability(2, 5), "."), "0.150854964");
}

// The edges: x = 0, an empty interval, and each error.
TEST(Engine_Examples, EdgesAndErrors)
{
    EXPECT_EQ(Chi2_Lower_Probability(0, 7), 0);
    EXPECT_EQ(Chi2_Upper_Probability(0, 7), 1);
    EXPECT_EQ(Chi2_Interval_Probability(4, 4, 7), 0);
    EXPECT_EQ(Outcome([] { return Chi2_Upper_Probability(1e6L, 1); }), "too_small");
    EXPECT_EQ(Outcome([] { return Chi2_Lower_Probability(1e-4000L, 3); }), "too_small");
    EXPECT_EQ(Outcome([] { return Chi2_Interval_Probability(1e6L, 2e6L, 1); }), "too_small");
    EXPECT_EQ(Outcome([] { return Chi2_Lower_Quantile(1e-2500L, 1); }), "underflow");
    EXPECT_EQ(Outcome([] { return Chi2_Lower_Quantile(0x1p-16382L, 1); }), "underflow");
}

// ------------------------------------------------------------ the project's tables

// The engine's upper quantile has the mpmath label of every row of the
// project's quantile tables (the window's calculation is compared with the
// engine on the same rows in test_engine_window.cpp).
TEST(Engine_Project_Tables, UpperQuantileLabels)
{
    std::vector<Quantile_Row> rows = Load_Quantiles("quantiles.tsv");
    for (const auto& f : Read_Tsv("hard_quantiles.tsv"))
        rows.push_back({f.at(1), std::stoi(f.at(2)), f.at(3), "-", 0});
    for (const Quantile_Row& row : rows) {
        SCOPED_TRACE("p " + row.p_text + " df " + std::to_string(row.df));
        EXPECT_EQ(Format_General(Chi2_Upper_Quantile(Read(row.p_text), row.df), "."), row.text);
    }
}

// ------------------------------------------------------------ threads

// Two threads computing different df at once give the bits each gives
// alone, on fast and accurate paths alike (a narrow interval, whose tails
// cancel, is decided by the accurate tails and the integral).
TEST(Engine_Threads, TwoThreadsGiveTheBitsOfEachAlone)
{
    struct Work {
        std::int32_t df;
        std::vector<Extended> p;
    };
    const Work works[2] = {{3, {0.05L, 1e-300L, 0.7L, 1e-30L}},
                           {2000000, {0.05L, 1e-300L, 0.7L, 0.5L}}};
    const auto run = [](const Work& w) {
        std::vector<Extended> out;
        for (Extended p : w.p) {
            out.push_back(Chi2_Upper_Quantile(p, w.df));
            out.push_back(Chi2_Lower_Quantile(p, w.df));
            out.push_back(Chi2_Upper_Probability(out.back() * 1.001L, w.df));
            const Extended a = out[out.size() - 3], b = out[out.size() - 2];
            out.push_back(Chi2_Interval_Probability(std::min(a, b), std::max(a, b), w.df));
            out.push_back(Chi2_Interval_Probability(a, a * (1 + 1e-9L), w.df));
        }
        return out;
    };
    const std::vector<Extended> alone0 = run(works[0]), alone1 = run(works[1]);
    for (int round = 0; round < 2; ++round) {
        std::vector<Extended> r0, r1;
        std::thread t0([&] { r0 = run(works[0]); });
        std::thread t1([&] { r1 = run(works[1]); });
        t0.join();
        t1.join();
        EXPECT_EQ(r0, alone0);
        EXPECT_EQ(r1, alone1);
    }
}

}  // namespace
