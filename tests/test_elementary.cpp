// special::Exp, special::Log, special::Erfc and special::Erfcx against
// mpmath (tests/reference/make_elementary_exp.py, make_elementary_log.py,
// make_elementary_erfc.py): within their proved bounds Exp_Error,
// Log_Error, Erfc_Error and Erfcx_Error, relative, on every point of the
// tables (e^x plus half the least subnormal where it is subnormal,
// infinite beyond the overflow threshold); and their ends of the range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>

#include "elementary.h"
#include "log_gamma.h"
#include "reference_table.h"

namespace {

Extended Read(const std::string& text)
{
    return std::strtold(text.c_str(), nullptr);
}

TEST(Elementary_Exp, WithinItsBoundOnTheReferenceTable)
{
    static_assert(special::Exp_Error <= special::Lib_Error);
    const auto rows = Read_Tsv("elementary_exp.tsv");
    ASSERT_GT(rows.size(), 4000u);
    std::map<std::string, Extended> worst;  // error / bound, by group
    for (const auto& f : rows) {
        const Extended x = Read(f.at(0));
        const std::string& group = f.at(1);
        const Extended got = special::Exp(x);
        if (f.at(2) == "inf") {
            EXPECT_TRUE(std::isinf(got) && got > 0) << group << " x = " << f.at(0) << ": " << got;
            continue;
        }
        const int e = std::stoi(f.at(2));
        const Extended hi = Read(f.at(3)), lo = Read(f.at(4));
        // got 2^-e is exact (a subnormal got scales up exactly), and so is
        // its difference from hi, the two within a factor 2 of each other.
        const Extended scaled = std::ldexp(got, -e);
        const Extended error = std::fabs((scaled - hi) - lo);
        // Below the normal range: half the least subnormal more, absolute.
        const Extended subnormal = std::ldexp(1.0L, -16446 - e);
        const bool normal = e >= -16382;
        const Extended bound = special::Exp_Error * hi + (normal ? 0 : subnormal);
        EXPECT_LE(error, bound) << group << " x = " << f.at(0) << ": error "
                                << error / (0x1p-64L * hi) << " U";
        worst[group] = std::max(worst[group], error / bound);
    }
    for (const auto& [group, w] : worst)
        std::printf("  %-14s largest error %.4Lf of the bound\n", group.c_str(), w);
}

TEST(Elementary_Exp, EndsOfTheRange)
{
    constexpr Extended Inf = std::numeric_limits<Extended>::infinity();
    constexpr Extended Largest = std::numeric_limits<Extended>::max();
    EXPECT_EQ(special::Exp(0.0L), 1.0L);
    EXPECT_EQ(special::Exp(-0.0L), 1.0L);
    EXPECT_EQ(special::Exp(Inf), Inf);
    EXPECT_EQ(special::Exp(-Inf), 0.0L);
    EXPECT_EQ(special::Exp(Largest), Inf);
    EXPECT_EQ(special::Exp(-Largest), 0.0L);
    EXPECT_EQ(special::Exp(11357.0L), Inf);
    // e^-11400 is below half the least subnormal: it rounds to 0.
    EXPECT_EQ(special::Exp(-11400.0L), 0.0L);
    EXPECT_TRUE(std::isnan(special::Exp(std::numeric_limits<Extended>::quiet_NaN())));
    // The least subnormal, 2^-16445 = e^-11398.805...: e^-11398.8 is
    // within its bound of it, so no other number.
    EXPECT_EQ(special::Exp(-11398.8L), std::ldexp(1.0L, -16445));
}

TEST(Elementary_Log, WithinItsBoundOnTheReferenceTable)
{
    static_assert(special::Log_Error <= special::Lib_Error);
    const auto rows = Read_Tsv("elementary_log.tsv");
    ASSERT_GT(rows.size(), 4000u);
    std::map<std::string, Extended> worst;  // error / bound, by group
    for (const auto& f : rows) {
        const Extended x = Read(f.at(0));
        const std::string& group = f.at(1);
        const Extended hi = Read(f.at(2)), lo = Read(f.at(3));
        const Extended got = special::Log(x);
        // got - hi is exact, the two within a factor 2 of each other.
        const Extended error = std::fabs((got - hi) - lo);
        const Extended bound = special::Log_Error * std::fabs(hi);
        EXPECT_LE(error, bound) << group << " x = " << f.at(0) << ": got " << got;
        if (bound > 0)
            worst[group] = std::max(worst[group], error / bound);
    }
    for (const auto& [group, w] : worst)
        std::printf("  %-14s largest error %.4Lf of the bound\n", group.c_str(), w);
}

TEST(Elementary_Log, OutsideThePositiveNormalNumbers)
{
    constexpr Extended Inf = std::numeric_limits<Extended>::infinity();
    EXPECT_EQ(special::Log(1.0L), 0.0L);
    EXPECT_EQ(special::Log(0.0L), -Inf);
    EXPECT_EQ(special::Log(Inf), Inf);
    EXPECT_TRUE(std::isnan(special::Log(-1.0L)));
    EXPECT_TRUE(std::isnan(special::Log(-Inf)));
    EXPECT_TRUE(std::isnan(special::Log(std::numeric_limits<Extended>::quiet_NaN())));
    // A subnormal x is the library's: ln 2^-16400 = -16400 ln 2.
    const Extended want = -16400 * 0.693147180559945309417232121458176568L;
    EXPECT_NEAR(special::Log(std::ldexp(1.0L, -16400)), want, 1e-14L);
}

TEST(Elementary_Erfc, WithinTheirBoundsOnTheReferenceTable)
{
    // The callers count 16 U for the library's erfcl.
    static_assert(special::Erfc_Error <= 16 * 0x1p-64L);
    const auto rows = Read_Tsv("elementary_erfc.tsv");
    ASSERT_GT(rows.size(), 3900u);
    std::map<std::string, Extended> worst_c, worst_x;  // error / bound, by group
    for (const auto& f : rows) {
        const Extended x = Read(f.at(0));
        const std::string& group = f.at(1);
        const struct {
            Extended got, bound;
            int column;
            std::map<std::string, Extended>& worst;
        } cases[] = {{special::Erfc(x), special::Erfc_Error, 2, worst_c},
                     {special::Erfcx(x), special::Erfcx_Error, 5, worst_x}};
        for (const auto& c : cases) {
            const int e = std::stoi(f.at(c.column));
            const Extended hi = Read(f.at(c.column + 1)), lo = Read(f.at(c.column + 2));
            // got 2^-e and hi are within a factor 2: their difference is exact.
            const Extended error = std::fabs((std::ldexp(c.got, -e) - hi) - lo);
            const Extended bound = c.bound * hi;
            EXPECT_LE(error, bound) << group << " x = " << f.at(0) << " (column " << c.column
                                    << "): error " << error / (0x1p-64L * hi) << " U";
            c.worst[group] = std::max(c.worst[group], error / bound);
        }
    }
    for (const auto& [group, w] : worst_c)
        std::printf("  erfc  %-8s largest error %.4Lf of the bound\n", group.c_str(), w);
    for (const auto& [group, w] : worst_x)
        std::printf("  erfcx %-8s largest error %.4Lf of the bound\n", group.c_str(), w);
}

TEST(Elementary_Erfc, OutsideTheirRange)
{
    constexpr Extended Inf = std::numeric_limits<Extended>::infinity();
    constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
    EXPECT_EQ(special::Erfc(0.0L), 1.0L);
    EXPECT_EQ(special::Erfcx(0.0L), 1.0L);
    EXPECT_EQ(special::Erfc(-0.0L), 1.0L);
    EXPECT_TRUE(std::isnan(special::Erfc(NaN)));
    EXPECT_TRUE(std::isnan(special::Erfcx(NaN)));
    EXPECT_EQ(special::Erfc(Inf), 0.0L);
    EXPECT_EQ(special::Erfc(-Inf), 2.0L);
    // Beyond [0, 8] the library's: erfc(-1) = 1.8427007929497148693...,
    // erfc(9) = 4.1370317465138102381e-37 (mpmath).
    EXPECT_NEAR(special::Erfc(-1.0L), 1.84270079294971486934L, 1e-18L);
    EXPECT_NEAR(special::Erfc(9.0L) / 4.1370317465138102381e-37L, 1.0L, 1e-17L);
}

}  // namespace
