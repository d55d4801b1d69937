// The whole calculation of a critical value, for the cases users wait on,
// and the plain start search (every whole number from 2) beside it where
// that is affordable. Prints the plain/guided ratios of one run.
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

const Case Cases[] = {
    {"0.05", 0.05L, 1},    {"0.05", 0.05L, 10},    {"0.05", 0.05L, 100},
    {"0.05", 0.05L, 1000}, {"0.05", 0.05L, 2842},  {"0.999", 0.999L, 1},
    {"1e-10", 1e-10L, 1},  {"1e-15", 1e-15L, 100}, {"1e-15", 1e-15L, 2000},
};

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
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                seconds_[r.run_name.function_name] = r.GetAdjustedRealTime();
        display_->ReportRuns(runs);
    }
    void Finalize() override
    {
        display_->Finalize();
        const bool console = dynamic_cast<benchmark::ConsoleReporter*>(display_.get()) != nullptr;
        std::ostream& out = console ? display_->GetOutputStream() : std::cerr;
        std::string text;
        char line[64];
        for (const Case& c : Cases) {
            const auto g = seconds_.find(Name("guided", c));
            const auto p = seconds_.find(Name("plain", c));
            if (g == seconds_.end() || p == seconds_.end())
                continue;
            std::snprintf(line, sizeof line, "  p=%-6s df=%-5d %8.1f x\n", c.p_text, c.df,
                          p->second / g->second);
            text += line;
        }
        if (!text.empty())
            out << "\nplain / guided, same run:\n" << text << std::flush;
    }

private:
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
