// Adaptive Gauss-Legendre integration: results fixed to the bit by the
// stored tables and the order of operations, and the number of integrand
// calls, which shows how the interval was split.
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "chi_square.h"
#include "fp_checks.h"
#include "integrate.h"

namespace {

long Calls = 0;
Extended One(Extended)
{
    ++Calls;
    return 1.0L;
}
Extended Root(Extended t)
{
    ++Calls;
    return std::sqrt(t);
}

struct Case {
    const char* name;
    TRealFunc F;
    Extended A, B;
    long calls;
    Extended expected;  // compared with == unless tolerance > 0
    Extended tolerance;
};

// The weights sum to 2 - 1e-18, so a constant integrand comes out a few
// units in the last place short; a different order of the sums would move
// these results, which no tolerance would notice.
const Case Cases[] = {
    {"one_over_0_3", One, 0.0L, 3.0L, 7 * 18, 3.0L - 7 * 0x1p-62L, 0},
    {"one_over_0_half", One, 0.0L, 0.5L, 3 * 18, 0.5L - 9 * 0x1p-65L, 0},
    {"empty_interval", One, 1.0L, 1.0L, 18, 0.0L, 0},
    // The leftmost piece of sqrt t never meets the relative test and is
    // halved 32 times before it is negligible.
    {"sqrt_over_0_1", Root, 0.0L, 1.0L, 1170, 2.0L / 3.0L, 1e-18L},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Integrate_Cases : public ::testing::TestWithParam<Case> {};

TEST_P(Integrate_Cases, ResultAndCallCount)
{
    const Case& c = GetParam();
    Calls = 0;
    const Extended r = Integrate(c.F, c.A, c.B);
    EXPECT_EQ(Calls, c.calls);
    if (c.tolerance > 0)
        EXPECT_NEAR(static_cast<double>(r - c.expected), 0.0, static_cast<double>(c.tolerance));
    else
        EXPECT_TRUE(r == c.expected) << std::hexfloat << r << " vs " << c.expected;
}

INSTANTIATE_TEST_SUITE_P(Gauss, Integrate_Cases, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

Extended Raises_Past_2(Extended t)
{
    ++Calls;
    if (t > 2)
        Raise_Zero_Divide();
    return t;
}

TEST(Integrate, ErrorOfTheIntegrandAbandonsTheIntegration)
{
    Calls = 0;
    try {
        Integrate(Raises_Past_2, 0.0L, 4.0L);
        FAIL() << "no error";
    } catch (const Calc_Error& e) {
        EXPECT_STREQ(e.what(), "Floating point division by zero");
    }
    // The left half [0, 2] is refined first; the first node beyond 2 ends it.
    EXPECT_LT(Calls, 200);
}

// The two-thread integral must agree with the sequential one to the bit.
TEST(Integrate_Split, SameBitsAsSequential)
{
    for (int df : {2, 3, 10, 101, 1000, 2842}) {
        for (Extended x : {0.5L, 70.0L, 300.5L, 2967.0L}) {
            SCOPED_TRACE(testing::Message() << "df " << df << " x " << static_cast<double>(x));
            Chi_DF = df;
            const Extended a = Integrate(Chi_Kernel, 0.0L, x);
            const Extended b = Integrate_Split(Chi_Kernel, 0.0L, x);
            EXPECT_TRUE(a == b) << std::hexfloat << a << " vs " << b;
        }
    }
}

// Where no thread can be started (here: an address-space limit that leaves
// no room for a thread's stack), the work goes on in the calling thread,
// with the same bits. Regression: p = 0.05, df = 2800 under such a limit
// ended in "Resource temporarily unavailable".
void Integrate_Without_Threads(Extended expected)
{
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    if (pages <= 0)
        std::_Exit(3);
    const rlim_t now = static_cast<rlim_t>(pages) * 4096;
    const rlimit limit{now + (4 << 20), now + (4 << 20)};
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        std::_Exit(3);
    try {
        std::thread probe([] {});
        probe.join();
        std::_Exit(2);  // the limit did not stop threads: nothing tested
    } catch (const std::system_error&) {
    }
    const Extended got = Integrate_Split(Chi_Kernel, 0.0L, 2967.0L);
    std::_Exit(got == expected ? 0 : 1);
}

TEST(Integrate_Split, GoesOnWhenNoThreadStarts)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' own mappings need address space of their own";
#endif
    // A fresh process: one that has run threads keeps their stacks for
    // reuse, and would start threads under the limit from those.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Chi_DF = 2800;
    const Extended expected = Integrate(Chi_Kernel, 0.0L, 2967.0L);
    EXPECT_EXIT(Integrate_Without_Threads(expected), ::testing::ExitedWithCode(0), "");
}

// Raises in both halves of [0, 128] (wide enough to be refined on several
// threads), but only at nodes of the second level: the top-level rules
// reach no lower than 1.02 and no higher than 126.98, the second-level ones
// 0.51 and 127.49.
Extended Raises_Near_Ends(Extended t)
{
    if (t < 0.64L)
        Raise_Invalid_Op();
    if (t > 127.36L)
        Raise_Overflow();
    return 1.0L;
}

TEST(Integrate_Split, LeftErrorWinsAsInSequentialOrder)
{
    using Integrator = Extended (*)(const TRealFunc&, Extended, Extended);
    for (Integrator integrate : {&Integrate<TRealFunc>, &Integrate_Split<TRealFunc>}) {
        try {
            integrate(Raises_Near_Ends, 0.0L, 128.0L);
            ADD_FAILURE() << "no error";
        } catch (const Calc_Error& e) {
            EXPECT_STREQ(e.what(), "Invalid floating point operation");
        }
    }
}

// Two windows where the integrand raises two different errors, deep in
// the tree of [0, 1024] (pieces narrower than 1 are the first to put nodes
// inside them), so that the errors arise inside subtrees refined on
// different threads: the split integral must raise the error the
// sequential one raises, wherever the two windows lie.
Extended Window_A = 0, Window_B = 0;
Extended Raises_In_Windows(Extended t)
{
    if (t > Window_A && t < Window_A + 0.3L)
        Raise_Invalid_Op();
    if (t > Window_B && t < Window_B + 0.3L)
        Raise_Overflow();
    return std::exp(-t / 512.0L);
}

Fault First_Fault(Extended (*integrate)(const TRealFunc&, Extended, Extended))
{
    try {
        integrate(Raises_In_Windows, 0.0L, 1024.0L);
    } catch (const Calc_Error& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no error";
    return Fault::P_Too_Small;
}

TEST(Integrate_Split, DeepErrorsAsInSequentialOrder)
{
    const Extended windows[][2] = {
        {300.1L, 700.1L}, {700.1L, 300.1L}, {30.1L, 1000.1L}, {1000.1L, 30.1L}, {512.1L, 511.6L},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<double>(w[0]) << " " << static_cast<double>(w[1]));
        Window_A = w[0];
        Window_B = w[1];
        const Fault sequential = First_Fault(&Integrate<TRealFunc>);
        EXPECT_EQ(First_Fault(&Integrate_Split<TRealFunc>), sequential);
        // The window on the left decides.
        EXPECT_EQ(sequential, w[0] < w[1] ? Fault::Invalid_Op : Fault::Overflow);
    }
}

}  // namespace
