// Checks the fast tails' error bounds against ball arithmetic: for each
// method's region, random points and points at the regions' edges (far
// tails down to the bottom of the extended range, df from 1e-6 to 1e12,
// whole df up to 2147483647 among them), |computed - exact| <= bound,
// with the exact ln T enclosed by the arbiter (Arb). Prints, per method,
// the points checked, the largest (|computed - mid| + radius) / bound (an
// upper bound on the error over the bound) among the points that
// enclosure decides, and the failures. The enclosure comes rounded to
// extended (its radius at least half a unit of the midpoint's last place),
// so where it cannot tell (the bound below about one unit of ln T's last
// place) the point is decided exactly: the arbiter's signs of
// ln T - (L - bound) and ln T - (L + bound), both ends exact rationals;
// those points are counted as "by sign".
//
// The enclosure is asked for 80 bits: every bound is at least a few units
// of the extended format's last place of ln T (2^-63 relative), so a ball
// 2^-80 relative decides all but the points next to their bound, and those
// go to the signs; 160 bits cost twice the time for the same verdicts.
// Each region's points come in blocks of --block, each block from its own
// generator seeded by (seed, region, block), so that the figures do not
// depend on how many threads share the blocks; after each block the table
// so far is written to --out (if given), so that a run cut short leaves
// the honest count of what it checked.
//
//   verify_bounds [--points N] [--seed S] [--threads T] [--block B]
//                 [--regions LIST] [--first-block K] [--out FILE]
//     N per region (1000000 for verify_bounds_results.txt); LIST the
//     regions to run, as digits 1 (series) to 5 (small a) and 6 (the
//     direct tail of whole df, counted "by sign"), all by default;
//     blocks from K on only (0 by default), so that runs on other machines
//     or later take the blocks a run before did not reach.
// Exit status 1 if any point's error exceeds its bound.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gmp.h>

#include "arbiter.h"
#include "calc_error.h"
#include "direct_tail.h"
#include "gamma_tails.h"

namespace {

// The five methods of Fast_Log_Tail, and (6) the direct tail of whole df
// (Fast_Direct_Tail), which gives T itself with a relative bound.
constexpr int Methods = 7;
// The rows of the table: the methods, and (7) the tail itself where
// Fast_Log_Tail gives it (Tail_Extra::Value: Temme's expansion, the
// complements), decided by sign as the direct tails are.
constexpr int Rows = 8;
const char* const Method_Names[Rows] = {"zero",    "series",  "fraction", "finite sum",
                                        "uniform", "small a", "direct",   "T itself"};

struct Tally {
    long points = 0, failures = 0, by_sign = 0;
    long double worst = 0;
    long double worst_x = 0, worst_df = 0;
    bool worst_upper = false;
};

using Tallies = std::vector<Tally>;
std::mutex print_lock;
constexpr long Enclosure_Bits = 80;

using Rng = std::mt19937_64;

long double Uniform(Rng& rng, long double lo, long double hi)
{
    return lo + (hi - lo) * std::uniform_real_distribution<long double>(0, 1)(rng);
}

long double Log_Uniform(Rng& rng, long double lo, long double hi)
{
    return std::exp(Uniform(rng, std::log(lo), std::log(hi)));
}

// A df: real log-uniform over the whole range, or whole, or half-whole.
long double Draw_Df(Rng& rng, long double lo, long double hi)
{
    const long double d = Log_Uniform(rng, lo, hi);
    switch (rng() % 3) {
    case 0:
        return d;
    case 1:
        return std::fmax(std::round(d), 1.0L);
    default:
        return std::fmax(std::round(2 * d) / 2, 0.5L);
    }
}

// An exact number as a GMP rational, and back.
void Set_Mpq(mpq_t out, const Exact_Number& v)
{
    mpq_set_str(out, (v.numerator + "/" + v.denominator).c_str(), 10);
    mpq_canonicalize(out);
}

Exact_Number Exact_Of_Mpq(const mpq_t v)
{
    char* num = mpz_get_str(nullptr, 10, mpq_numref(v));
    char* den = mpz_get_str(nullptr, 10, mpq_denref(v));
    Exact_Number out{num, den};
    void (*release)(void*, size_t);
    mp_get_memory_functions(nullptr, nullptr, &release);
    release(num, std::strlen(num) + 1);
    release(den, std::strlen(den) + 1);
    return out;
}

// L + s e exactly (s = +-1), both extended.
Exact_Number Exact_Sum(long double L, long double e, int s)
{
    mpq_t p, q;
    mpq_inits(p, q, nullptr);
    Set_Mpq(p, Exact_From_Extended(L));
    Set_Mpq(q, Exact_From_Extended(e));
    if (s > 0)
        mpq_add(p, p, q);
    else
        mpq_sub(p, p, q);
    const Exact_Number out = Exact_Of_Mpq(p);
    mpq_clears(p, q, nullptr);
    return out;
}

// Whether ln T(x) lies in [L - e, L + e], decided by the arbiter's signs.
bool Within_By_Sign(long double x, long double df, bool upper, long double L, long double e)
{
    const Exact_Number xe = Exact_From_Extended(x), de = Exact_From_Extended(df);
    return Arbiter_Tail_Sign(xe, de, upper, Exact_Sum(L, e, -1), true) >= 0 &&
           Arbiter_Tail_Sign(xe, de, upper, Exact_Sum(L, e, +1), true) <= 0;
}

void Check_Point(Tallies& tally, long double x, long double df);

// A point the arbiter cannot decide within its caps is counted, not
// guessed: it is neither a pass nor a failure.
void Check(Tallies& tally, long double x, long double df)
{
    try {
        Check_Point(tally, x, df);
    } catch (const Calc_Error& e) {
        ++tally[0].points;
        const std::lock_guard<std::mutex> hold(print_lock);
        std::printf("undecided: x=%.21Lg df=%.21Lg (%s)\n", x, df, e.what());
    }
}

void Check_Value(Tallies& tally, long double x, long double df, bool upper);

// The point's error over its bound, where the largest yet.
void Note_Worst(Tally& t, long double ratio, long double x, long double df, bool upper)
{
    if (ratio > t.worst) {
        t.worst = ratio;
        t.worst_x = x;
        t.worst_df = df;
        t.worst_upper = upper;
    }
}

void Check_Point(Tallies& tally, long double x, long double df)
{
    for (const bool upper : {false, true}) {
        const Fast_Tail f = Fast_Log_Tail(x, df, upper);
        const int m = static_cast<int>(f.method);
        if (m == 0)
            continue;
        Check_Value(tally, x, df, upper);
        Tally& t = tally[m];
        ++t.points;
        const Log_Tail_Enclosure e = Arbiter_Log_Tail(x, df, upper, Enclosure_Bits);
        long double ratio;
        if (!std::isfinite(f.error))
            ratio = 0;  // no bound claimed: the engine goes on to the arbiter
        else if (std::isinf(e.mid) && std::isinf(f.log_value) && e.mid == f.log_value)
            ratio = 0;
        else
            ratio = (std::fabs(f.log_value - e.mid) + e.radius) / f.error;
        if (!(ratio <= 1)) {
            ++t.by_sign;
            if (!std::isfinite(f.log_value) ||
                !Within_By_Sign(x, df, upper, f.log_value, f.error)) {
                ++t.failures;
                const std::lock_guard<std::mutex> hold(print_lock);
                std::printf("beyond the bound: x=%.21Lg df=%.21Lg %s L=%.21Lg bound=%.3Lg\n", x, df,
                            upper ? "upper" : "lower", f.log_value, f.error);
            }
            continue;
        }
        Note_Worst(t, ratio, x, df, upper);
    }
}

// v + s (a v + f) exactly, s = +-1, all extended.
Exact_Number Exact_Apart(long double v, long double a, long double f, int s)
{
    mpq_t p, q, r;
    mpq_inits(p, q, r, nullptr);
    Set_Mpq(p, Exact_From_Extended(v));
    Set_Mpq(q, Exact_From_Extended(a));
    Set_Mpq(r, Exact_From_Extended(f));
    mpq_mul(q, q, p);
    mpq_add(q, q, r);
    if (s > 0)
        mpq_add(p, p, q);
    else
        mpq_sub(p, p, q);
    const Exact_Number out = Exact_Of_Mpq(p);
    mpq_clears(p, q, r, nullptr);
    return out;
}

// v (1 + s b) exactly, s = +-1, both extended.
Exact_Number Exact_Scaled(long double v, long double b, int s) { return Exact_Apart(v, b, 0, s); }

// Whether the tail lies within a relative b of v, by the arbiter's signs.
bool Within_Relative(const Exact_Number& xe, const Exact_Number& de, bool upper, long double v,
                     long double b)
{
    return Arbiter_Tail_Sign(xe, de, upper, Exact_Scaled(v, b, -1)) >= 0 &&
           Arbiter_Tail_Sign(xe, de, upper, Exact_Scaled(v, b, +1)) <= 0;
}

// The direct tail: T within a relative b of the value v, decided exactly by
// the arbiter's signs of T - v (1 - b) and T - v (1 + b) (a ball of ln T
// rounded to extended is far too coarse for bounds of a few 2^-64). The
// largest error over the bound is bracketed the same way: a point whose T
// also lies within b/2 counts its ratio as at most 1/2, else as at most 1.
// The same bound in its other form, T within scaled v + fixed of v, is
// checked too; a point beyond either is a failure.
void Check_Direct(Tallies& tally, long double x, long double df)
{
    for (const bool upper : {false, true}) {
        const Direct_Tail d = Fast_Direct_Tail(x, df, upper);
        if (!std::isfinite(d.rel_error) || !(d.value > 0))
            continue;
        Tally& t = tally[6];
        ++t.points;
        const Exact_Number xe = Exact_From_Extended(x), de = Exact_From_Extended(df);
        const bool apart_ok =
            Arbiter_Tail_Sign(xe, de, upper, Exact_Apart(d.value, d.scaled, d.fixed, -1)) >= 0 &&
            Arbiter_Tail_Sign(xe, de, upper, Exact_Apart(d.value, d.scaled, d.fixed, +1)) <= 0;
        if (!apart_ok || !Within_Relative(xe, de, upper, d.value, d.rel_error)) {
            ++t.failures;
            const std::lock_guard<std::mutex> hold(print_lock);
            std::printf("beyond the bound: x=%.21Lg df=%.21Lg %s T=%.21Lg bound=%.3Lg%s (direct)\n",
                        x, df, upper ? "upper" : "lower", d.value, d.rel_error,
                        apart_ok ? "" : " (scaled and fixed)");
            continue;
        }
        ++t.by_sign;
        Note_Worst(t, Within_Relative(xe, de, upper, d.value, d.rel_error / 2) ? 0.5L : 1.0L, x,
                   df, upper);
    }
}

// The tail itself where Fast_Log_Tail gives it, within value_error of its
// value, relative: by sign, as Check_Direct.
void Check_Value(Tallies& tally, long double x, long double df, bool upper)
{
    const Fast_Tail v = Fast_Log_Tail(x, df, upper, Tail_Extra::Value);
    if (std::isnan(v.value))
        return;
    Tally& t = tally[7];
    ++t.points;
    const Exact_Number xe = Exact_From_Extended(x), de = Exact_From_Extended(df);
    if (!std::isfinite(v.value_error) || !Within_Relative(xe, de, upper, v.value, v.value_error)) {
        ++t.failures;
        const std::lock_guard<std::mutex> hold(print_lock);
        std::printf("beyond the bound: x=%.21Lg df=%.21Lg %s T=%.21Lg bound=%.3Lg (itself)\n",
                    x, df, upper ? "upper" : "lower", v.value, v.value_error);
        return;
    }
    ++t.by_sign;
    Note_Worst(t, Within_Relative(xe, de, upper, v.value, v.value_error / 2) ? 0.5L : 1.0L, x, df,
               upper);
}

void Direct_Points(Tallies& tally, Rng& rng, long first, long n)
{
    for (long i = first; i < first + n; ++i) {
        const long double df = static_cast<long double>(rng() % 63 + 1);
        const long double x = (i % 3 == 0)   ? Log_Uniform(rng, 0x1p-60L, 2000)
                              : (i % 3 == 1) ? Uniform(rng, 0, 2 * df + 40)
                                             : df * (1 + Uniform(rng, -1e-3L, 1e-3L));
        try {
            Check_Direct(tally, x, df);
        } catch (const Calc_Error& e) {
            ++tally[0].points;
            const std::lock_guard<std::mutex> hold(print_lock);
            std::printf("undecided: x=%.21Lg df=%.21Lg (%s, direct)\n", x, df, e.what());
        }
    }
}

// Points in each region, at random and at its edges.
void Series_Points(Tallies& tally, Rng& rng, long first, long n)
{
    for (long i = first; i < first + n; ++i) {
        const long double df = Draw_Df(rng, 1e-6L, 1e12L);
        const long double a = df / 2;
        const long double top = a >= 50 ? 0.5L : 1.0L;
        long double y;
        switch (i % 4) {
        case 0:
            y = a * Uniform(rng, 0, top);
            break;
        case 1:
            y = a * top * (1 - Log_Uniform(rng, 1e-18L, 1e-3L));
            break;  // the edge
        case 2:
            y = Log_Uniform(rng, 0x1p-16445L, a * top);
            break;  // down to subnormal x
        default:
            y = std::ldexp(static_cast<long double>(rng() % 64 + 1), -16446);
            break;
        }
        Check(tally, 2 * y, df);
    }
}

void Fraction_Points(Tallies& tally, Rng& rng, long first, long n)
{
    for (long i = first; i < first + n; ++i) {
        const long double df = Draw_Df(rng, 1e-6L, 1e12L);
        const long double a = df / 2;
        const long double low = std::fmax(a >= 50 ? 2 * a : a, a < 1 ? 1.0L : 0.0L);
        long double y;
        switch (i % 4) {
        case 0:
            y = low * (1 + Log_Uniform(rng, 1e-18L, 1e-2L));
            break;  // the edge
        case 1:
            y = low * Uniform(rng, 1, 10);
            break;
        case 2:
            y = low + Log_Uniform(rng, 1, 1e6L) * std::sqrt(a + 1);
            break;
        default:
            y = Log_Uniform(rng, low, 1e4930L);
            break;  // far out
        }
        Check(tally, 2 * y, df);
    }
}

void Finite_Sum_Points(Tallies& tally, Rng& rng, long first, long n)
{
    for (long i = first; i < first + n; ++i) {
        const long double df = static_cast<long double>(rng() % 40 + 1);
        const long double a = df / 2;
        const long double y = (i % 3 == 0)   ? a * (1 + Log_Uniform(rng, 1e-18L, 1e-2L))
                              : (i % 3 == 1) ? 1000 * (1 - Log_Uniform(rng, 1e-18L, 1e-2L))
                                             : Uniform(rng, a, 1000);
        Check(tally, 2 * y, df);
    }
}

void Uniform_Points(Tallies& tally, Rng& rng, long first, long n)
{
    for (long i = first; i < first + n; ++i) {
        const long double df = (i % 5 == 0) ? std::round(Log_Uniform(rng, 100, 2147483647.0L))
                                            : Draw_Df(rng, 100, 1e12L);
        const long double a = df / 2;
        long double r;
        switch (i % 4) {
        case 0:
            r = 0.5L * (1 + Log_Uniform(rng, 1e-18L, 1e-2L));
            break;
        case 1:
            r = 2 * (1 - Log_Uniform(rng, 1e-18L, 1e-2L));
            break;
        case 2:
            r = 1 + (rng() % 2 ? 1 : -1) * Log_Uniform(rng, 1e-18L, 1e-2L);
            break;
        default:
            r = Uniform(rng, 0.5L, 2);
            break;
        }
        Check(tally, 2 * a * r, df);
    }
}

void Small_A_Points(Tallies& tally, Rng& rng, long first, long n)
{
    for (long i = first; i < first + n; ++i) {
        const long double df = Log_Uniform(rng, 1e-6L, 2);
        const long double a = df / 2;
        const long double y = (i % 3 == 0)   ? a * (1 + Log_Uniform(rng, 1e-18L, 1e-2L))
                              : (i % 3 == 1) ? 1 - Log_Uniform(rng, 1e-18L, 1e-2L)
                                             : Uniform(rng, a, 1);
        Check(tally, 2 * y, df);
    }
}

using Region_Points = void (*)(Tallies&, Rng&, long, long);
const Region_Points Regions[Methods] = {nullptr,           Series_Points,  Fraction_Points,
                                        Finite_Sum_Points, Uniform_Points, Small_A_Points,
                                        Direct_Points};

void Print_Table(std::FILE* f, const Tallies& tally, const std::vector<long>& drawn, long points)
{
    std::fprintf(f, "%-11s %10s %9s %9s %14s  %s\n", "method", "points", "failures", "by sign",
                 "max err/bound", "at");
    for (int m = 1; m < Rows; ++m) {
        const Tally& t = tally[m];
        std::fprintf(f, "%-11s %10ld %9ld %9ld %14.3Lg  x=%.20Lg df=%.20Lg %s\n", Method_Names[m],
                     t.points, t.failures, t.by_sign, t.worst, t.worst_x, t.worst_df,
                     t.worst_upper ? "upper" : "lower");
    }
    std::fprintf(f, "points the arbiter could not decide within its caps: %ld\n", tally[0].points);
    std::fprintf(f, "drawn per region (of %ld):", points);
    for (int m = 1; m < Methods; ++m)
        std::fprintf(f, " %s %ld", Method_Names[m], drawn[m]);
    std::fprintf(f, "\n");
}

void Merge(Tallies& into, const Tallies& from)
{
    into[0].points += from[0].points;
    for (int m = 1; m < Rows; ++m) {
        Tally& a = into[m];
        const Tally& b = from[m];
        a.points += b.points;
        a.failures += b.failures;
        a.by_sign += b.by_sign;
        if (b.worst > a.worst) {
            a.worst = b.worst;
            a.worst_x = b.worst_x;
            a.worst_df = b.worst_df;
            a.worst_upper = b.worst_upper;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    long points = 1000000, block = 10000, first_block = 0;
    unsigned long seed = 20240601;
    int threads = 2;
    std::string regions = "123456", out;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--points") == 0)
            points = std::atol(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seed") == 0)
            seed = std::strtoul(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--threads") == 0)
            threads = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--block") == 0)
            block = std::max(1L, std::atol(argv[i + 1]));
        else if (std::strcmp(argv[i], "--regions") == 0)
            regions = argv[i + 1];
        else if (std::strcmp(argv[i], "--first-block") == 0)
            first_block = std::max(0L, std::atol(argv[i + 1]));
        else if (std::strcmp(argv[i], "--out") == 0)
            out = argv[i + 1];
    }
    // The work: (region, block) pairs, regions in the order given, taken
    // by the threads one at a time.
    struct Job {
        int region;
        long block;
    };
    std::vector<Job> jobs;
    const long blocks = (points + block - 1) / block;
    for (long b = first_block; b < blocks; ++b)
        for (const char c : regions)
            if (c >= '1' && c <= '6')
                jobs.push_back({c - '0', b});
    std::atomic<size_t> next{0};
    std::mutex merge_lock;
    Tallies total(Rows);
    std::vector<long> drawn(Methods, 0);
    const auto start = std::chrono::steady_clock::now();
    auto work = [&] {
        for (;;) {
            const size_t j = next++;
            if (j >= jobs.size())
                return;
            const Job job = jobs[j];
            std::seed_seq seq{seed, static_cast<unsigned long>(job.region),
                              static_cast<unsigned long>(job.block)};
            Rng rng(seq);
            Tallies mine(Rows);
            const long first = job.block * block, n = std::min(block, points - first);
            Regions[job.region](mine, rng, first, n);
            const std::lock_guard<std::mutex> hold(merge_lock);
            Merge(total, mine);
            drawn[job.region] += n;
            if (!out.empty()) {
                if (std::FILE* f = std::fopen((out + ".part").c_str(), "w")) {
                    Print_Table(f, total, drawn, points);
                    std::fprintf(
                        f, "seconds so far: %.0f\n",
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                            .count());
                    std::fclose(f);
                    std::rename((out + ".part").c_str(), out.c_str());
                }
            }
        }
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    long failures = 0;
    for (int m = 1; m < Rows; ++m)
        failures += total[m].failures;
    Print_Table(stdout, total, drawn, points);
    std::printf("seconds: %.0f\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return failures == 0 ? 0 : 1;
}
