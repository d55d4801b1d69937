// The whole calculation of a critical value, for the cases users wait on
// (among them the slowest inputs found, beside the anchor p = 0.05, df =
// 2842); the plain start search (every whole number from 2) beside it where
// that is affordable; and the same calculation on one core. Prints the
// ratios of one run: plain / guided, one core / all cores, and each case
// against the anchor.
#include <sched.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "chi_approx.h"
#include "chi_square.h"
#include "critical_value.h"
#include "solver.h"

namespace {

struct Case {
    const char* p_text;
    Extended p;
    int df;
};

// The slowest inputs, from a search over p just above and below the
// thresholds of the calculation (1e-8, 1/2, 1 - 1e-6) and near 1, with df
// from 1000 to the overflow limit: the distribution function's start
// search and Newton steps over the widest integrals, then the tail.
const Case Cases[] = {
    {"0.05", 0.05L, 1},
    {"0.05", 0.05L, 10},
    {"0.05", 0.05L, 100},
    {"0.05", 0.05L, 1000},
    {"0.05", 0.05L, 2842},
    {"0.999", 0.999L, 1},
    {"1e-10", 1e-10L, 1},
    {"1e-15", 1e-15L, 100},
    {"1e-15", 1e-15L, 2000},
    {"1.001e-8", 1.001e-8L, 2800},
    {"1e-8", 1e-8L, 2810},
    {"1.1466537086326014e-8", 1.1466537086326014e-8L, 2326},
    {"0.999999", 0.999999L, 2637},
    // Beside the median, once the slowest of all (the series quantile that
    // aims the start search went astray, and the search probed a dozen
    // whole numbers more), and the last df before the overflow there.
    {"0.4999999999", 0.4999999999L, 2437},
    {"0.49999", 0.49999L, 2290},
    {"0.5", 0.5L, 2856},
};
const Case& Anchor = Cases[4];

std::string Name(const char* kind, const Case& c)
{
    return std::string(kind) + "/p=" + c.p_text + "/df=" + std::to_string(c.df);
}

void Guided(benchmark::State& state, Case c)
{
    for (auto _ : state) {
        Chi_DF = c.df;
        benchmark::DoNotOptimize(Chi_Critical_Value(c.p));
    }
}

// The same on one core: the process is pinned to the first core it may use
// for the run, so that the integrals refine on the calling thread alone.
void One_Core(benchmark::State& state, Case c)
{
    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    sched_setaffinity(0, sizeof one, &one);
    Guided(state, c);
    sched_setaffinity(0, sizeof all, &all);
}

// The calculation as first written: the start search tries 2, 3, 4, ...
void Plain(benchmark::State& state, Case c)
{
    for (auto _ : state) {
        Chi_DF = c.df;
        Extended x;
        Newton_Raphson(x, Cum_Chi_Dist, DCum_Chi_Dist, 1.0L - c.p, Solver_Tolerance,
                       {nullptr, Chi_Search_Limit()});
        benchmark::DoNotOptimize(x);
    }
}

// The library's own display reporter (console, JSON or CSV as
// --benchmark_format asks), wrapped so that the times of the runs are kept
// for the ratios. Everything it is given is passed on unchanged, so the
// display, --benchmark_out and --benchmark_out_format work as they do
// without the wrapper. The ratios follow the console table on standard
// output; in JSON or CSV they go to standard error, which keeps standard
// output one document.
class Ratio_Reporter : public benchmark::BenchmarkReporter {
public:
    Ratio_Reporter() : display_(benchmark::CreateDefaultDisplayReporter()) {}

    bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // A run's time, or with --benchmark_repetitions the median of its runs.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration ||
                (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median"))
                seconds_[r.run_name.function_name] = r.GetAdjustedRealTime();
        display_->ReportRuns(runs);
    }
    void Finalize() override
    {
        display_->Finalize();
        const bool console = dynamic_cast<benchmark::ConsoleReporter*>(display_.get()) != nullptr;
        std::ostream& out = console ? display_->GetOutputStream() : std::cerr;
        const std::string text = Ratios("plain / guided", "plain", "guided", nullptr) +
                                 Ratios("one core / all cores", "one_core", "guided", nullptr) +
                                 Ratios("guided / guided p=0.05 df=2842", "guided", "guided",
                                        &Anchor);
        if (!text.empty())
            out << "\nratios of this run:\n" << text << std::flush;
    }

private:
    // For every case that has both runs: the time of the first over that of
    // the second (of the same case, or of against); empty when none has.
    std::string Ratios(const char* title, const char* top, const char* bottom,
                       const Case* against) const
    {
        std::string text;
        char line[96];
        for (const Case& c : Cases) {
            const auto t = seconds_.find(Name(top, c));
            const auto b = seconds_.find(Name(bottom, against ? *against : c));
            if (t == seconds_.end() || b == seconds_.end())
                continue;
            std::snprintf(line, sizeof line, "  p=%-22s df=%-5d %8.2f\n", c.p_text, c.df,
                          t->second / b->second);
            text += line;
        }
        return text.empty() ? text : title + (":\n" + text);
    }

    std::unique_ptr<benchmark::BenchmarkReporter> display_;
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv)
{
    for (const Case& c : Cases) {
        benchmark::RegisterBenchmark(Name("guided", c).c_str(), Guided, c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        if (c.df >= 100 || c.df == 10)
            benchmark::RegisterBenchmark(Name("one_core", c).c_str(), One_Core, c)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        // Only where the plain search takes seconds, not minutes.
        if (c.df <= 100 && c.p >= 1e-10L)
            benchmark::RegisterBenchmark(Name("plain", c).c_str(), Plain, c)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    // After Initialize: the display reporter follows the flags it has read.
    Ratio_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
