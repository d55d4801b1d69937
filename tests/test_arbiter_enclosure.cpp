// The arbiter's enclosure of ln T for tails within 2^-64 of 1, where ln T
// is minus the other tail: in the extended range, among its subnormals and
// below it (e^-(2e939) and the like), the enclosure is finite, contains the
// exact value (tests/reference/make_arbiter_enclosure.py, mpmath) and is
// narrow; once it came back infinite for those far out, or as the single
// point -0, which leaves the exact value out. And its labels from balls:
// 30-digit tails a relative 1e-70 to 1e-50 beside a midpoint
// (make_arbiter_ball_labels.py), which the first precisions' balls
// straddle, so that a label read off a ball's midpoint without the whole
// ball rounding alike is wrong on some.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "arbiter.h"
#include "reference_table.h"

namespace {

TEST(Arbiter_Enclosure, TailsNearOneContainTheirLogarithm)
{
    const long double smallest = 0x1p-16445L;  // the least subnormal
    const auto rows = Read_Tsv("arbiter_enclosure.tsv");
    ASSERT_EQ(rows.size(), 8u);
    for (const auto& f : rows) {
        SCOPED_TRACE("x=" + f.at(0) + " df=" + f.at(1) + " " + f.at(2));
        const long double x = std::strtold(f.at(0).c_str(), nullptr);
        const long double df = std::strtold(f.at(1).c_str(), nullptr);
        const Log_Tail_Enclosure e = Arbiter_Log_Tail(x, df, f.at(2) == "upper", 80);
        ASSERT_TRUE(std::isfinite(e.mid));
        ASSERT_TRUE(std::isfinite(e.radius));
        const std::string& range = f.at(4);
        if (range == "below") {
            // -smallest < ln T < 0: the ball must hold all of that.
            EXPECT_LE(e.mid - e.radius, -smallest);
            EXPECT_GE(e.mid + e.radius, 0.0L);
            EXPECT_LE(e.radius, 0x1p-16000L);
            continue;
        }
        const long double v = std::strtold(f.at(3).c_str(), nullptr);
        // v is the exact value read to extended: half a unit of its last
        // place (or of the least subnormal) away at most.
        const long double read = range == "normal" ? 0x1p-64L * std::fabs(v) : smallest;
        EXPECT_LE(std::fabs(e.mid - v), e.radius + read);
        EXPECT_LE(e.radius, range == "normal" ? 0x1p-60L * std::fabs(v) : 0x1p-16000L);
    }
}

// A short decimal ("4.5") as numerator over a power of ten.
Exact_Number Decimal(const std::string& text)
{
    Exact_Number out{text, "1"};
    if (const auto point = text.find('.'); point != std::string::npos) {
        out.numerator = text.substr(0, point) + text.substr(point + 1);
        out.denominator = "1" + std::string(text.size() - point - 1, '0');
    }
    return out;
}

TEST(Arbiter_Ball_Labels, ThirtyDigitTailsBesideMidpoints)
{
    const auto rows = Read_Tsv("arbiter_ball_labels.tsv");
    ASSERT_EQ(rows.size(), 20u);
    for (const auto& f : rows) {
        SCOPED_TRACE("df=" + f.at(0) + " " + f.at(1) + " x=" + f.at(2) + "/" + f.at(3) +
                     " d=" + f.at(6));
        const Label l = Arbiter_Tail_Label({f.at(2), f.at(3)}, Decimal(f.at(0)), f.at(1) == "upper",
                                           false, 30);
        EXPECT_EQ(l.kind, Label::Kind::Finite);
        EXPECT_EQ(l.digits, f.at(4));
        EXPECT_EQ(l.exponent, std::stoll(f.at(5)));
    }
}

}  // namespace
