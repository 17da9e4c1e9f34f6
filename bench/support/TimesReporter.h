#pragma once
// A console reporter that also keeps each benchmark's time per iteration, so that a program's
// main can print ratios against a baseline measured in the same run.

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace BenchSupport
{

class TimesReporter : public benchmark::ConsoleReporter
{
public:
    explicit TimesReporter(OutputOptions options = OO_Defaults) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
            {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time per iteration of `name`; 0 when it did not run.
    double Get(const std::string& name) const
    {
        const auto found = times.find(name);
        return found == times.end() ? 0.0 : found->second;
    }

    std::map<std::string, double> times;
};

} // namespace BenchSupport
