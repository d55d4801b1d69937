// The engine per call: both tails and both quantiles at small, medium and
// large df and for tiny p, each beside the same call of Boost.Math's long
// double chi-square distribution when its headers are there (a yardstick
// only; the program never uses it). Also the whole batch of 20,000 lines
// that bench/make_batch_lines.py writes, when given as --lines=FILE (p df)
// or --x-lines=FILE (x df), with the share of calls the fast phase did not
// certify.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine.h"
#include "engine_stats.h"
#include "real.h"

#ifdef CHISQUARE_HAVE_BOOST
#include <boost/math/distributions/chi_squared.hpp>
#endif

namespace {

struct Case {
    const char* name;
    Extended value;  // p or x
    std::int32_t df;
};

const Case Quantile_Cases[] = {
    {"p=0.05/df=1", 0.05L, 1},       {"p=0.05/df=10", 0.05L, 10},
    {"p=0.05/df=1000", 0.05L, 1000}, {"p=0.05/df=10000000", 0.05L, 10000000},
    {"p=1e-300/df=10", 1e-300L, 10}, {"p=1e-300/df=100000", 1e-300L, 100000},
    {"p=0.7/df=50", 0.7L, 50},       {"p=0.999999/df=3", 0.999999L, 3},
};

const Case Tail_Cases[] = {
    {"x=3.84/df=1", 3.84L, 1},         {"x=18.3/df=10", 18.3L, 10},
    {"x=1074/df=1000", 1074.0L, 1000}, {"x=1.0003e7/df=1e7", 10003000.0L, 10000000},
    {"x=1500/df=10", 1500.0L, 10},     {"x=60.1/df=50", 60.1L, 50},
};

void Upper_Quantile(benchmark::State& state, Case c)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Chi2_Upper_Quantile(c.value, c.df));
}

void Lower_Quantile(benchmark::State& state, Case c)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Chi2_Lower_Quantile(c.value, c.df));
}

void Upper_Probability(benchmark::State& state, Case c)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Chi2_Upper_Probability(c.value, c.df));
}

void Lower_Probability(benchmark::State& state, Case c)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Chi2_Lower_Probability(c.value, c.df));
}

#ifdef CHISQUARE_HAVE_BOOST
using Boost_Chi2 = boost::math::chi_squared_distribution<long double>;

void Boost_Upper_Quantile(benchmark::State& state, Case c)
{
    const Boost_Chi2 dist(static_cast<long double>(c.df));
    for (auto _ : state)
        benchmark::DoNotOptimize(quantile(complement(dist, c.value)));
}

void Boost_Lower_Quantile(benchmark::State& state, Case c)
{
    const Boost_Chi2 dist(static_cast<long double>(c.df));
    for (auto _ : state)
        benchmark::DoNotOptimize(quantile(dist, c.value));
}

void Boost_Upper_Probability(benchmark::State& state, Case c)
{
    const Boost_Chi2 dist(static_cast<long double>(c.df));
    for (auto _ : state)
        benchmark::DoNotOptimize(cdf(complement(dist, c.value)));
}

void Boost_Lower_Probability(benchmark::State& state, Case c)
{
    const Boost_Chi2 dist(static_cast<long double>(c.df));
    for (auto _ : state)
        benchmark::DoNotOptimize(cdf(dist, c.value));
}
#endif

// The lines of a batch file, "value df" each.
std::vector<Case> Read_Lines(const char* path)
{
    std::vector<Case> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        long double v;
        long df;
        if (std::sscanf(line.c_str(), "%Lf %ld", &v, &df) == 2)
            out.push_back({"", v, static_cast<std::int32_t>(df)});
    }
    return out;
}

// Every line of a batch once per iteration; the time is per line. The
// counter "fallback" is the share of lines the accurate phase decided.
void Batch(benchmark::State& state, const std::vector<Case>* lines, bool quantiles)
{
    const std::uint64_t before = Engine_Fallback_Count();
    for (auto _ : state)
        for (const Case& c : *lines) {
            try {
                benchmark::DoNotOptimize(quantiles ? Chi2_Upper_Quantile(c.value, c.df)
                                                   : Chi2_Upper_Probability(c.value, c.df));
            } catch (const std::exception&) {
            }
        }
    const double calls = static_cast<double>(state.iterations()) *
                         static_cast<double>(lines->size());
    state.counters["fallback"] = static_cast<double>(Engine_Fallback_Count() - before) / calls;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines->size()));
}

#ifdef CHISQUARE_HAVE_BOOST
void Boost_Batch(benchmark::State& state, const std::vector<Case>* lines, bool quantiles)
{
    for (auto _ : state)
        for (const Case& c : *lines) {
            try {
                const Boost_Chi2 dist(static_cast<long double>(c.df));
                benchmark::DoNotOptimize(quantiles ? quantile(complement(dist, c.value))
                                                   : cdf(complement(dist, c.value)));
            } catch (const std::exception&) {
            }
        }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines->size()));
}
#endif

std::vector<Case> P_Lines, X_Lines;

}  // namespace

int main(int argc, char** argv)
{
    // Our own options first, the rest to the library.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--lines=", 8) == 0)
            P_Lines = Read_Lines(argv[i] + 8);
        else if (std::strncmp(argv[i], "--x-lines=", 10) == 0)
            X_Lines = Read_Lines(argv[i] + 10);
        else
            rest.push_back(argv[i]);
    }
    for (const Case& c : Quantile_Cases) {
        benchmark::RegisterBenchmark((std::string("upper_quantile/") + c.name).c_str(),
                                     Upper_Quantile, c);
#ifdef CHISQUARE_HAVE_BOOST
        benchmark::RegisterBenchmark((std::string("boost_upper_quantile/") + c.name).c_str(),
                                     Boost_Upper_Quantile, c);
#endif
        benchmark::RegisterBenchmark((std::string("lower_quantile/") + c.name).c_str(),
                                     Lower_Quantile, c);
#ifdef CHISQUARE_HAVE_BOOST
        benchmark::RegisterBenchmark((std::string("boost_lower_quantile/") + c.name).c_str(),
                                     Boost_Lower_Quantile, c);
#endif
    }
    for (const Case& c : Tail_Cases) {
        benchmark::RegisterBenchmark((std::string("upper_probability/") + c.name).c_str(),
                                     Upper_Probability, c);
#ifdef CHISQUARE_HAVE_BOOST
        benchmark::RegisterBenchmark((std::string("boost_upper_probability/") + c.name).c_str(),
                                     Boost_Upper_Probability, c);
#endif
        benchmark::RegisterBenchmark((std::string("lower_probability/") + c.name).c_str(),
                                     Lower_Probability, c);
#ifdef CHISQUARE_HAVE_BOOST
        benchmark::RegisterBenchmark((std::string("boost_lower_probability/") + c.name).c_str(),
                                     Boost_Lower_Probability, c);
#endif
    }
    if (!P_Lines.empty()) {
        benchmark::RegisterBenchmark("batch_upper_quantile", Batch, &P_Lines, true)
            ->Unit(benchmark::kMillisecond);
#ifdef CHISQUARE_HAVE_BOOST
        benchmark::RegisterBenchmark("boost_batch_upper_quantile", Boost_Batch, &P_Lines, true)
            ->Unit(benchmark::kMillisecond);
#endif
    }
    if (!X_Lines.empty()) {
        benchmark::RegisterBenchmark("batch_upper_probability", Batch, &X_Lines, false)
            ->Unit(benchmark::kMillisecond);
#ifdef CHISQUARE_HAVE_BOOST
        benchmark::RegisterBenchmark("boost_batch_upper_probability", Boost_Batch, &X_Lines, false)
            ->Unit(benchmark::kMillisecond);
#endif
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
