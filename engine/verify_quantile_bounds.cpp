// Checks, against the arbiter, the two bounds on the root that the
// quantile's iteration (Fast_Quantile) certifies labels from, after each
// evaluation of the tail at a point x:
//   residual: |x* - x| <= dist = 1.01 (|g| + e) / |g'|, where |bend| dist
//             < 0.005;
//   Newton:   Newton_Root's point x_N and its relative bound (newton_root.h),
//             which the iteration takes only from a slope whose error is
//             proved (Log_Tail::slope_proved). The others, from the direct
//             tails' or the prefix's slope with its nominal few dozen
//             roundings, are checked too, apart ("nominal").
// Cases are drawn at random: df whole 1..63, whole 64..10^7 (log-uniform)
// and real 0.5..10^6 (log-uniform), both tails, a target t in [1e-300, 0.5]
// (log-uniform; one in ten in [1e-4900, 1e-300]; three in ten within a
// relative 1e-12..1e-2 of 0.5, 0.05 and 0.01, at or below 0.5).
// Each case's root comes from the arbiter's quantile at 24 digits; around
// it, points x = root (1 + delta), delta of either sign with |delta|
// log-uniform in [1e-14, 1e-3] (one point in five in [1e-3, 1e-1], where
// the bounds' premises begin to fail), are evaluated as the iteration evaluates
// them (Quantile_Tail, with g, g', bend, dist and ln t's error formed the
// same way). In Temme's region (a >= 50, a <= x <= 4a) each point is
// evaluated a second time as a later iterate, from a previous point within
// 1e-12..1e-2 of the root, where that gives another slope.
// Every finite bound is checked exactly: the arbiter's signs of T - t at
// both ends of [c (1 - r), c (1 + r)] (c the centre, r the bound, the ends
// exact rationals) must show the root inside. Also printed: the largest
// |x* - c| / (c r) with x* the 24-digit root (a relative 5e-24 from the
// exact one), how tight each bound is.
//
// engine.cpp is compiled into this program: the iteration's pieces are
// internal to it, and so what is checked is the code itself.
//
//   verify_quantile_bounds [--cases N] [--points K] [--seed S]
//                          [--threads T] [--block B] [--out FILE]
//     N cases (default 1000) of K points each (default 8), in blocks of B
//     cases (default 20), each block from its own generator seeded by
//     (seed, block), so the figures do not depend on the threads; the table
//     so far is written to FILE after each block.
//   --scale F checks F times each bound instead (F < 1 shows that the
//     check finds bounds too small: failures are then expected).
// Exit status 1 if any bound fails.
#include "engine.cpp"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <gmp.h>

namespace {

using Rng = std::mt19937_64;

// What each bound is multiplied by before it is checked (--scale).
Extended Scale = 1;

// Rows: the df kinds, and the second evaluations from a previous point.
constexpr int Rows = 4;
const char* const Row_Names[Rows] = {"whole df 1..63", "whole df 64..1e7", "real df 0.5..1e6",
                                     "from a previous point"};

struct Worst {
    double ratio = 0;
    Extended df = 0, t = 0, x = 0, bound = 0;
    bool upper = false;
};

struct Tally {
    long points = 0, no_tail = 0;
    long residual = 0, newton = 0, newton_certifying = 0, nominal = 0;
    long failures = 0, undecided = 0;
    Worst worst_residual, worst_newton;
};

struct Failure {
    Extended df, t, x, centre, bound;
    bool upper;
    const char* kind;
    int sign_lo, sign_hi;
};

struct Totals {
    Tally rows[Rows];
    long cases = 0, skipped = 0;
    std::vector<Failure> failures;
};

long double Uniform(Rng& rng, long double lo, long double hi)
{
    return lo + (hi - lo) * std::uniform_real_distribution<long double>(0, 1)(rng);
}

long double Log_Uniform(Rng& rng, long double lo, long double hi)
{
    return std::exp(Uniform(rng, std::log(lo), std::log(hi)));
}

// Exact rationals for the ends of the intervals and the distance to the root.
struct Q {
    mpq_t v;
    Q() { mpq_init(v); }
    Q(const Q&) = delete;
    ~Q() { mpq_clear(v); }
};

void Set_Exact(Q& q, const Exact_Number& e)
{
    const std::string s = e.numerator + "/" + e.denominator;
    mpq_set_str(q.v, s.c_str(), 10);
    mpq_canonicalize(q.v);
}

void Set_Extended(Q& q, Extended v) { Set_Exact(q, Exact_Of_Extended(v)); }

Exact_Number Exact_Of(const Q& q)
{
    char* n = mpz_get_str(nullptr, 10, mpq_numref(q.v));
    char* d = mpz_get_str(nullptr, 10, mpq_denref(q.v));
    Exact_Number e{n, d};
    void (*release)(void*, size_t);
    mp_get_memory_functions(nullptr, nullptr, &release);
    release(n, std::strlen(n) + 1);
    release(d, std::strlen(d) + 1);
    return e;
}

// 0.d1 ... dN x 10^exponent exactly.
void Set_Label(Q& q, const Label& l)
{
    const long shift = static_cast<long>(l.exponent) - static_cast<long>(l.digits.size());
    mpz_t m, p;
    mpz_init_set_str(m, l.digits.c_str(), 10);
    mpz_init(p);
    mpz_ui_pow_ui(p, 10, static_cast<unsigned long>(shift < 0 ? -shift : shift));
    if (shift >= 0) {
        mpz_mul(m, m, p);
        mpz_set_ui(p, 1);
    }
    mpq_set_num(q.v, m);
    mpq_set_den(q.v, p);
    mpq_canonicalize(q.v);
    mpz_clear(m);
    mpz_clear(p);
}

struct Case {
    Extended df, t;
    bool upper;
    int row;
    Exact_Number df_exact, t_exact;
    Q root;           // the 24-digit quantile
    Extended root_x;  // the extended value nearest to it
};

enum class Verdict { Inside, Outside, Undecided };

// Whether the root of T = t lies in [c (1 - r), c (1 + r)], decided by the
// signs of T - t at the ends (T falls with x for the upper tail, rises for
// the lower one); a lower end at or below 0 holds the root trivially.
Verdict Check(const Case& k, Extended c, Extended r, int& sign_lo, int& sign_hi)
{
    Q cq, rq, lo, hi, one;
    Set_Extended(cq, c);
    Set_Extended(rq, r);
    mpq_set_ui(one.v, 1, 1);
    mpq_sub(lo.v, one.v, rq.v);
    mpq_mul(lo.v, lo.v, cq.v);
    mpq_add(hi.v, one.v, rq.v);
    mpq_mul(hi.v, hi.v, cq.v);
    const int want_lo = k.upper ? 1 : -1;  // the sign below the root
    sign_lo = want_lo;
    sign_hi = -want_lo;
    try {
        if (mpq_sgn(lo.v) > 0)
            sign_lo = Arbiter_Tail_Sign(Exact_Of(lo), k.df_exact, k.upper, k.t_exact);
        sign_hi = Arbiter_Tail_Sign(Exact_Of(hi), k.df_exact, k.upper, k.t_exact);
    } catch (const Calc_Error&) {
        return Verdict::Undecided;
    }
    const bool ok = (sign_lo == 0 || sign_lo == want_lo) && (sign_hi == 0 || sign_hi == -want_lo);
    return ok ? Verdict::Inside : Verdict::Outside;
}

// |x* - c| / (c r), from the 24-digit root.
double Ratio(const Case& k, Extended c, Extended r)
{
    Q cq, d;
    Set_Extended(cq, c);
    mpq_sub(d.v, k.root.v, cq.v);
    mpq_abs(d.v, d.v);
    mpq_div(d.v, d.v, cq.v);
    return mpq_get_d(d.v) / static_cast<double>(r);
}

void Note(Worst& w, double ratio, const Case& k, Extended x, Extended bound)
{
    if (ratio > w.ratio)
        w = {ratio, k.df, k.t, x, bound, k.upper};
}

void Record(Totals& tot, Tally& row, const Case& k, Extended x, Extended c, Extended r,
            const char* kind, Worst* worst)
{
    int lo = 0, hi = 0;
    const Verdict v = Check(k, c, r, lo, hi);
    if (v == Verdict::Undecided) {
        ++row.undecided;
        return;
    }
    if (v == Verdict::Outside) {
        ++row.failures;
        tot.failures.push_back({k.df, k.t, x, c, r, k.upper, kind, lo, hi});
    }
    if (worst)
        Note(*worst, Ratio(k, c, r), k, c, r);
}

// One evaluation at x, as the iteration makes it, and its bounds checked.
void Evaluate(Totals& tot, Tally& row, const Case& k, Extended x, const Log_Tail& f,
              Extended log_t, Extended log_t_error)
{
    ++row.points;
    if (!std::isfinite(f.error)) {
        ++row.no_tail;
        return;
    }
    const Extended a = k.df / 2;
    const Extended g = f.log_value - log_t;
    const Extended s = (k.upper ? -1 : 1) * f.slope;
    const Extended slope = s / x;
    const Extended bend = (a - 1) / x - 0.5L - slope;
    const Extended dist = 1.01L * (std::fabs(g) + f.error + log_t_error) / std::fabs(slope);
    if (!(std::isfinite(dist) && std::fabs(bend) * dist < 0.005L))
        return;
    ++row.residual;
    Record(tot, row, k, x, x, Scale * (dist / x), "residual", &row.worst_residual);
    const Fast_Root n =
        Newton_Root(x, g, slope, bend, dist, f.error + log_t_error, f.slope_error, a);
    if (!std::isfinite(n.bound))
        return;
    if (!f.slope_proved) {
        ++row.nominal;
        Record(tot, row, k, x, n.x, Scale * n.bound, "Newton (nominal slope)", nullptr);
        return;
    }
    ++row.newton;
    if (n.bound <= Value_Bound)
        ++row.newton_certifying;
    Record(tot, row, k, x, n.x, Scale * n.bound, "Newton", &row.worst_newton);
}

bool Draw_Case(Rng& rng, Case& k)
{
    k.row = static_cast<int>(rng() % 3);
    if (k.row == 0)
        k.df = static_cast<Extended>(1 + rng() % 63);
    else if (k.row == 1)
        k.df = std::round(Log_Uniform(rng, 64, 1e7L));
    else
        k.df = Log_Uniform(rng, 0.5L, 1e6L);
    k.upper = rng() % 2 == 0;
    const unsigned which = static_cast<unsigned>(rng() % 10);
    if (which == 0) {
        k.t = Log_Uniform(rng, 1e-4900L, 1e-300L);
    } else if (which < 7) {
        k.t = Log_Uniform(rng, 1e-300L, 0.5L);
    } else {
        static constexpr Extended Centres[3] = {0.5L, 0.05L, 0.01L};
        const Extended c = Centres[which - 7];
        const Extended u = Log_Uniform(rng, 1e-12L, 1e-2L);
        // Below 1/2 only: the iteration's target is the smaller tail.
        k.t = c * (which == 7 || rng() % 2 ? 1 - u : 1 + u);
    }
    k.df_exact = Exact_Of_Extended(k.df);
    k.t_exact = Exact_Of_Extended(k.t);
    Label l;
    try {
        l = Arbiter_Quantile_Label(k.t_exact, k.df_exact, k.upper, false, 24);
    } catch (const Calc_Error&) {
        return false;
    }
    if (l.kind != Label::Kind::Finite)
        return false;
    Set_Label(k.root, l);
    k.root_x = Extended_Of_Label(l);
    // Points on both sides must stay well inside the normal range.
    return k.root_x >= 0x1p-16300L && k.root_x <= 0x1p16300L;
}

void Run_Block(std::uint64_t seed, long block, int cases, int points, Totals& tot)
{
    std::seed_seq seq{seed, static_cast<std::uint64_t>(block)};
    Rng rng(seq);
    for (int c = 0; c < cases; ++c) {
        Case k;
        if (!Draw_Case(rng, k)) {
            ++tot.skipped;
            continue;
        }
        ++tot.cases;
        const Extended a = k.df / 2;
        const bool even_sum = k.df >= 2 && k.df <= 40 && std::fmod(k.df, 2) == 0;
        // ln t and its bound as Quantile forms them for a t exact in extended.
        const Extended log_t = special::Log(k.t);
        const Extended log_t_error = U * (std::fabs(log_t) + 1);
        for (int p = 0; p < points; ++p) {
            // One point in five farther out, where the premises of both
            // bounds begin to fail.
            const bool far = rng() % 5 == 0;
            const Extended delta = (rng() % 2 ? 1 : -1) * (far ? Log_Uniform(rng, 1e-3L, 1e-1L)
                                                               : Log_Uniform(rng, 1e-14L, 1e-3L));
            const Extended x = k.root_x * (1 + delta);
            const Log_Tail f = Quantile_Tail(x, k.df, a, k.upper, even_sum, nullptr);
            Evaluate(tot, tot.rows[k.row], k, x, f, log_t, log_t_error);
            if (!(a >= 50 && x >= a && x <= 4 * a) || !std::isfinite(f.error))
                continue;
            const Extended delta0 = (rng() % 2 ? 1 : -1) * Log_Uniform(rng, 1e-12L, 1e-2L);
            const Log_Tail f0 =
                Quantile_Tail(k.root_x * (1 + delta0), k.df, a, k.upper, even_sum, nullptr);
            if (!std::isfinite(f0.error))
                continue;
            const Log_Tail f1 = Quantile_Tail(x, k.df, a, k.upper, even_sum, &f0);
            if (f1.slope == f.slope && f1.slope_error == f.slope_error)
                continue;
            Evaluate(tot, tot.rows[3], k, x, f1, log_t, log_t_error);
        }
    }
}

}  // namespace

namespace {

void Add(Totals& into, const Totals& from)
{
    into.cases += from.cases;
    into.skipped += from.skipped;
    for (int r = 0; r < Rows; ++r) {
        Tally& a = into.rows[r];
        const Tally& b = from.rows[r];
        a.points += b.points;
        a.no_tail += b.no_tail;
        a.residual += b.residual;
        a.newton += b.newton;
        a.newton_certifying += b.newton_certifying;
        a.nominal += b.nominal;
        a.failures += b.failures;
        a.undecided += b.undecided;
        if (b.worst_residual.ratio > a.worst_residual.ratio)
            a.worst_residual = b.worst_residual;
        if (b.worst_newton.ratio > a.worst_newton.ratio)
            a.worst_newton = b.worst_newton;
    }
    into.failures.insert(into.failures.end(), from.failures.begin(), from.failures.end());
}

void Print(std::FILE* out, const Totals& t, long blocks_done, long blocks, int points,
           std::uint64_t seed, double seconds)
{
    std::fprintf(out,
                 "verify_quantile_bounds: %ld of %ld blocks, %ld cases (%ld more drawn but "
                 "skipped: root outside the range or not found), %d points each, seed %llu, "
                 "%.0f s\n",
                 blocks_done, blocks, t.cases, t.skipped, points,
                 static_cast<unsigned long long>(seed), seconds);
    std::fprintf(out, "%-22s %8s %7s %8s %8s %8s %8s %8s %9s %10s %10s\n", "", "points",
                 "no tail", "residual", "Newton", "N<=1e-15", "nominal", "failures", "undecided",
                 "max resid", "max Newton");
    Tally all;
    for (int r = 0; r < Rows; ++r) {
        const Tally& a = t.rows[r];
        std::fprintf(out, "%-22s %8ld %7ld %8ld %8ld %8ld %8ld %8ld %9ld %10.3g %10.3g\n",
                     Row_Names[r], a.points, a.no_tail, a.residual, a.newton,
                     a.newton_certifying, a.nominal, a.failures, a.undecided,
                     a.worst_residual.ratio, a.worst_newton.ratio);
    }
    std::fprintf(out,
                 "(residual, Newton: finite bounds checked; N<=1e-15: Newton bounds small "
                 "enough to certify; nominal: Newton bounds from a slope of nominal error, "
                 "checked but not used; max: the largest |x* - x| / (x bound))\n");
    for (int r = 0; r < Rows; ++r) {
        for (int n = 0; n < 2; ++n) {
            const Worst& w = n ? t.rows[r].worst_newton : t.rows[r].worst_residual;
            if (w.ratio > 0)
                std::fprintf(out, "  largest %s, %s: %.3g at df %.21Lg, t %.21Lg, %s, x %.21Lg, "
                                  "bound %.3Lg\n",
                             n ? "Newton" : "residual", Row_Names[r], w.ratio, w.df, w.t,
                             w.upper ? "upper" : "lower", w.x, w.bound);
        }
    }
    for (const Failure& f : t.failures)
        std::fprintf(out,
                     "FAILURE %s: df %.21Lg, t %.21Lg, %s tail, x %.21Lg, centre %.21Lg, "
                     "bound %.6Lg, signs of T - t at the ends %d %d\n",
                     f.kind, f.df, f.t, f.upper ? "upper" : "lower", f.x, f.centre, f.bound,
                     f.sign_lo, f.sign_hi);
}

long Arg(int argc, char** argv, const char* name, long fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atol(argv[i + 1]);
    return fallback;
}

}  // namespace

int main(int argc, char** argv)
{
    const long cases = Arg(argc, argv, "--cases", 1000);
    const int points = static_cast<int>(Arg(argc, argv, "--points", 8));
    const std::uint64_t seed = static_cast<std::uint64_t>(Arg(argc, argv, "--seed", 1));
    const int threads = static_cast<int>(std::max(1L, Arg(argc, argv, "--threads", 1)));
    const long block = std::max(1L, Arg(argc, argv, "--block", 20));
    const char* out_path = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0)
            out_path = argv[i + 1];
        if (std::strcmp(argv[i], "--scale") == 0)
            Scale = std::strtold(argv[i + 1], nullptr);
    }
    const long blocks = (cases + block - 1) / block;
    const auto start = std::chrono::steady_clock::now();
    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    Totals total;
    long done = 0;
    std::mutex lock;
    std::atomic<long> next{0};
    const auto work = [&] {
        for (long b; (b = next.fetch_add(1)) < blocks;) {
            Totals t;
            Run_Block(seed, b, static_cast<int>(std::min(block, cases - b * block)), points, t);
            std::lock_guard<std::mutex> guard(lock);
            Add(total, t);
            ++done;
            if (out_path) {
                if (std::FILE* f = std::fopen(out_path, "w")) {
                    Print(f, total, done, blocks, points, seed, seconds());
                    std::fclose(f);
                }
            }
        }
    };
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i)
        pool.emplace_back(work);
    for (std::thread& t : pool)
        t.join();
    Print(stdout, total, done, blocks, points, seed, seconds());
    return total.failures.empty() ? 0 : 1;
}
