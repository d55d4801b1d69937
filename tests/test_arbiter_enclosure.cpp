// The arbiter's enclosure of ln T for tails within 2^-64 of 1, where ln T
// is minus the other tail: in the extended range, among its subnormals and
// below it (e^-(2e939) and the like), the enclosure is finite, contains the
// exact value (tests/reference/make_arbiter_enclosure.py, mpmath) and is
// narrow; once it came back infinite for those far out, or as the single
// point -0, which leaves the exact value out.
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

}  // namespace
