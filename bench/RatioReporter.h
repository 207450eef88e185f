#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Prints what Google Benchmark prints, keeps each benchmark's real time per
// iteration (by its full name, arguments included) and, at the end, each
// measured figure as a ratio to a reference measured in the same run, so
// that the figure reads the same on a fast machine and on a slow one.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) perIteration_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }

    // "<what>: <measured> / <reference> = <ratio>"; says so when either is missing.
    void printRatio(const std::string& what, const std::string& measured, const std::string& reference) const
    {
        const auto m = perIteration_.find(measured);
        const auto r = perIteration_.find(reference);
        if (m == perIteration_.end() || r == perIteration_.end() || r->second <= 0) {
            std::printf("%s: no ratio (%s or %s did not run)\n", what.c_str(), measured.c_str(), reference.c_str());
            return;
        }
        std::printf("%s: %s %.3g / %s %.3g = %.3g\n", what.c_str(), measured.c_str(), m->second, reference.c_str(), r->second, m->second / r->second);
    }

private:
    std::map<std::string, double> perIteration_;
};
