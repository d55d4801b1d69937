// The engine per call: both tails and both quantiles at small, medium and
// large df and for tiny p, through the former interface (Chi2_*) and through
// Ask (the faces' path, the question made once from the number as typed),
// each beside the same call of Boost.Math's long double chi-square
// distribution when its headers are there (a yardstick only; the program
// never uses it). The arbiter's cost per call at small, medium and large df.
// Also the whole batch of 20,000 lines that bench/make_batch_lines.py
// writes, when given as --lines=FILE (p df) or --x-lines=FILE (x df), with
// the share of lines the fast phase did not certify and of arbiter calls.
// At the end, a table of each row's CPU time beside Boost's and their ratio
// (the least over repetitions).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "arbiter.h"
#include "engine.h"
#include "engine_stats.h"
#include "question.h"
#include "real.h"

#ifdef CHISQUARE_HAVE_BOOST
#include <boost/math/distributions/chi_squared.hpp>
#endif

namespace {

struct Case {
    const char* name;
    const char* text;  // p or x as typed
    std::int32_t df;
};

const Case Quantile_Cases[] = {
    {"p=0.05/df=1", "0.05", 1},       {"p=0.05/df=2", "0.05", 2},
    {"p=0.05/df=3", "0.05", 3},       {"p=0.05/df=4", "0.05", 4},
    {"p=0.05/df=10", "0.05", 10},     {"p=0.05/df=30", "0.05", 30},
    {"p=0.05/df=1000", "0.05", 1000}, {"p=0.05/df=10000000", "0.05", 10000000},
    {"p=0.5/df=1", "0.5", 1},         {"p=0.5/df=4", "0.5", 4},
    {"p=0.5/df=30", "0.5", 30},       {"p=0.5/df=1000", "0.5", 1000},
    {"p=1e-10/df=2", "1e-10", 2},     {"p=1e-10/df=3", "1e-10", 3},
    {"p=1e-10/df=30", "1e-10", 30},   {"p=1e-10/df=1000", "1e-10", 1000},
    {"p=1e-300/df=10", "1e-300", 10}, {"p=1e-300/df=100000", "1e-300", 100000},
    {"p=0.7/df=50", "0.7", 50},       {"p=0.999999/df=3", "0.999999", 3},
};

const Case Tail_Cases[] = {
    {"x=3.84/df=1", "3.84", 1},
    {"x=5.99/df=2", "5.99", 2},
    {"x=7.81/df=3", "7.81", 3},
    {"x=9.49/df=4", "9.49", 4},
    {"x=18.3/df=10", "18.3", 10},
    {"x=43.8/df=30", "43.8", 30},
    {"x=29.3/df=30", "29.3", 30},
    {"x=1074/df=1000", "1074", 1000},
    {"x=1.0003e7/df=1e7", "10003000", 10000000},
    {"x=1500/df=10", "1500", 10},
    {"x=60.1/df=50", "60.1", 50},
};

Extended Value(const Case& c) { return std::strtold(c.text, nullptr); }

Question Make_Question(Form form, const Case& c)
{
    Question q;
    q.form = form;
    q.a = *Typed_From_Text(c.text, ".");
    q.df = Typed_From_Extended(c.df);
    return q;
}

void Old_Row(benchmark::State& state, Extended (*f)(Extended, std::int32_t), Case c)
{
    const Extended v = Value(c);
    for (auto _ : state)
        benchmark::DoNotOptimize(f(v, c.df));
}

void Ask_Row(benchmark::State& state, Form form, Case c)
{
    const Question q = Make_Question(form, c);
    for (auto _ : state) {
        Answer a = Ask(q);
        benchmark::DoNotOptimize(a);
    }
}

#ifdef CHISQUARE_HAVE_BOOST
using Boost_Chi2 = boost::math::chi_squared_distribution<long double>;

void Boost_Row(benchmark::State& state, Form form, Case c)
{
    const Boost_Chi2 dist(static_cast<long double>(c.df));
    const long double v = Value(c);
    for (auto _ : state) {
        long double r = 0;
        switch (form) {
        case Form::Upper_Quantile:
            r = quantile(complement(dist, v));
            break;
        case Form::Lower_Quantile:
            r = quantile(dist, v);
            break;
        case Form::Upper_Tail:
            r = cdf(complement(dist, v));
            break;
        default:
            r = cdf(dist, v);
            break;
        }
        benchmark::DoNotOptimize(r);
    }
}
#endif

// One call of the arbiter's sign at a midpoint next to the upper tail's
// value near p = 0.05 (what the engine asks where its bound leaves a
// midpoint open), at small, medium and large df.
struct Arbiter_Case {
    const char* name;
    Exact_Number x, df, m;
};

const Arbiter_Case Arbiter_Cases[] = {
    {"df=10", {"18307038", "1000000"}, {"10", "1"}, {"500000005", "10000000000"}},
    {"df=1000", {"107467946", "100000"}, {"1000", "1"}, {"500000005", "10000000000"}},
    {"df=10000000", {"10007356", "1"}, {"10000000", "1"}, {"500000005", "10000000000"}},
};

void Arbiter_Row(benchmark::State& state, const Arbiter_Case* c)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Arbiter_Tail_Sign(c->x, c->df, true, c->m));
}

// The lines of a batch file, "value df" each, kept as typed.
struct Line {
    std::string text;
    Extended value;
    std::int32_t df;
};

std::vector<Line> Read_Lines(const char* path)
{
    std::vector<Line> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        char text[128];
        long df;
        if (std::sscanf(line.c_str(), "%127s %ld", text, &df) == 2)
            out.push_back({text, std::strtold(text, nullptr), static_cast<std::int32_t>(df)});
    }
    return out;
}

// The shares of a batch's calls that the fast phase left to the arbiter
// ("fallback") and of arbiter calls per line ("arbiter").
struct Counts {
    std::uint64_t fallback = Engine_Fallback_Count(), arbiter = Engine_Arbiter_Count();
    void Report(benchmark::State& state, std::size_t lines) const
    {
        const double calls = static_cast<double>(state.iterations()) * static_cast<double>(lines);
        state.counters["fallback"] = static_cast<double>(Engine_Fallback_Count() - fallback) /
                                     calls;
        state.counters["arbiter"] = static_cast<double>(Engine_Arbiter_Count() - arbiter) / calls;
        state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines));
    }
};

// Every line of a batch once per iteration through the former interface.
void Batch(benchmark::State& state, const std::vector<Line>* lines, bool quantiles)
{
    const Counts before;
    for (auto _ : state)
        for (const Line& c : *lines) {
            try {
                benchmark::DoNotOptimize(quantiles ? Chi2_Upper_Quantile(c.value, c.df)
                                                   : Chi2_Upper_Probability(c.value, c.df));
            } catch (const std::exception&) {
            }
        }
    before.Report(state, lines->size());
}

// The same through Ask, each line's number read as typed (as the command
// line reads it).
void Ask_Batch(benchmark::State& state, const std::vector<Line>* lines, bool quantiles)
{
    const Counts before;
    for (auto _ : state)
        for (const Line& c : *lines) {
            Question q;
            q.form = quantiles ? Form::Upper_Quantile : Form::Upper_Tail;
            q.a = *Typed_From_Text(c.text, ".");
            q.df = Typed_From_Extended(c.df);
            Answer a = Ask(q);
            benchmark::DoNotOptimize(a);
        }
    before.Report(state, lines->size());
}

#ifdef CHISQUARE_HAVE_BOOST
void Boost_Batch(benchmark::State& state, const std::vector<Line>* lines, bool quantiles)
{
    for (auto _ : state)
        for (const Line& c : *lines) {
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

std::vector<Line> P_Lines, X_Lines;

// The console's report, keeping the least CPU time per iteration of each
// row over its repetitions (in ns per call; per line for the batches).
class Ratio_Reporter : public benchmark::ConsoleReporter {
public:
    std::vector<std::string> order;
    std::map<std::string, double> least;
    std::map<std::string, std::pair<double, double>> shares;  // fallback, arbiter per line
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            double ns = r.GetAdjustedCPUTime() * 1e9 /
                        benchmark::GetTimeUnitMultiplier(r.time_unit);
            const auto items = r.counters.find("items_per_second");
            if (items != r.counters.end() && items->second.value > 0)
                ns = 1e9 / items->second.value;
            const std::string name = r.run_name.function_name;
            const auto f = r.counters.find("fallback"), a = r.counters.find("arbiter");
            if (f != r.counters.end() && a != r.counters.end())
                shares[name] = {f->second.value, a->second.value};
            if (!least.count(name)) {
                order.push_back(name);
                least[name] = ns;
            } else {
                least[name] = std::min(least[name], ns);
            }
        }
    }
};

// "boost_" + the row's kind and case: the kind of an Ask row is its form's
// (ask_upper_quantile/... beside boost_upper_quantile/...), of a batch its
// own.
std::string Boost_Name(const std::string& name)
{
    if (name.rfind("boost_", 0) == 0 || name.rfind("arbiter", 0) == 0)
        return "";
    if (name.rfind("ask_", 0) == 0)
        return "boost_" + name.substr(4);
    return "boost_" + name;
}

void Print_Ratios(const Ratio_Reporter& r)
{
    std::printf("\n%-48s %12s %12s %7s\n", "row (CPU time per call)", "ours ns", "Boost ns",
                "ratio");
    int over = 0, rows = 0;
    for (const std::string& name : r.order) {
        const std::string b = Boost_Name(name);
        const auto it = r.least.find(b);
        if (b.empty() || it == r.least.end())
            continue;
        const double ours = r.least.at(name), theirs = it->second;
        ++rows;
        if (ours > theirs)
            ++over;
        std::printf("%-48s %12.0f %12.0f %7.2f\n", name.c_str(), ours, theirs, ours / theirs);
    }
    std::printf("%d of %d rows above Boost's time\n", over, rows);
    for (const std::string& name : r.order)
        if (name.rfind("arbiter", 0) == 0)
            std::printf("%-48s %12.0f ns per call\n", name.c_str(), r.least.at(name));
    for (const auto& [name, s] : r.shares)
        std::printf("%-48s fallback %.3g, arbiter calls %.3g per line\n", name.c_str(), s.first,
                    s.second);
}

void Register_Pair(const std::string& kind, Form form, const Case& c,
                   Extended (*old)(Extended, std::int32_t))
{
    benchmark::RegisterBenchmark((kind + "/" + c.name).c_str(), Old_Row, old, c);
    benchmark::RegisterBenchmark(("ask_" + kind + "/" + c.name).c_str(), Ask_Row, form, c);
#ifdef CHISQUARE_HAVE_BOOST
    benchmark::RegisterBenchmark(("boost_" + kind + "/" + c.name).c_str(), Boost_Row, form, c);
#endif
}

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
        Register_Pair("upper_quantile", Form::Upper_Quantile, c, Chi2_Upper_Quantile);
        Register_Pair("lower_quantile", Form::Lower_Quantile, c, Chi2_Lower_Quantile);
    }
    for (const Case& c : Tail_Cases) {
        Register_Pair("upper_probability", Form::Upper_Tail, c, Chi2_Upper_Probability);
        Register_Pair("lower_probability", Form::Lower_Tail, c, Chi2_Lower_Probability);
    }
    for (const Arbiter_Case& c : Arbiter_Cases)
        benchmark::RegisterBenchmark((std::string("arbiter_tail_sign/") + c.name).c_str(),
                                     Arbiter_Row, &c)
            ->Unit(benchmark::kMicrosecond);
    for (const auto& [lines, quantiles, name] :
         {std::tuple{&P_Lines, true, "upper_quantile"},
          std::tuple{&X_Lines, false, "upper_probability"}}) {
        if (lines->empty())
            continue;
        benchmark::RegisterBenchmark((std::string("batch_") + name).c_str(), Batch, lines,
                                     quantiles)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("ask_batch_") + name).c_str(), Ask_Batch, lines,
                                     quantiles)
            ->Unit(benchmark::kMillisecond);
#ifdef CHISQUARE_HAVE_BOOST
        benchmark::RegisterBenchmark((std::string("boost_batch_") + name).c_str(), Boost_Batch,
                                     lines, quantiles)
            ->Unit(benchmark::kMillisecond);
#endif
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    Ratio_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Print_Ratios(reporter);
    benchmark::Shutdown();
}
