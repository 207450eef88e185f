#pragma once

#include <algorithm>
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
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            perIteration_[run.benchmark_name()] = run.GetAdjustedRealTime();
            // By function and arguments alone, one value per repetition.
            const auto name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            for (const auto& [counter, value] : run.counters) counters_[name][counter].push_back(value.value);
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

    // "<what>: <numerator> / <denominator> = <ratio> (min .. max)": the
    // ratio of the medians of a user counter over repetitions, with the
    // ratios of the numerator's extremes to the denominator's median.
    void printCounterRatio(const std::string& what, const std::string& numerator, const std::string& denominator, const std::string& counter) const
    {
        const auto n = values(numerator, counter);
        const auto d = values(denominator, counter);
        if (n.empty() || d.empty() || median(d) <= 0) {
            std::printf("%s: no ratio (%s or %s did not run)\n", what.c_str(), numerator.c_str(), denominator.c_str());
            return;
        }
        const double base = median(d);
        std::printf("%s: %s %.3g / %s %.3g = %.3g (min %.3g, max %.3g over %zu repetitions)\n", what.c_str(), numerator.c_str(), median(n),
                    denominator.c_str(), base, median(n) / base, n.front() / base, n.back() / base, n.size());
    }

private:
    std::vector<double> values(const std::string& name, const std::string& counter) const
    {
        const auto byName = counters_.find(name);
        if (byName == counters_.end()) return {};
        const auto it = byName->second.find(counter);
        if (it == byName->second.end()) return {};
        auto sorted = it->second;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
    static double median(const std::vector<double>& sorted) { return sorted[sorted.size() / 2]; }

    std::map<std::string, double> perIteration_;
    std::map<std::string, std::map<std::string, std::vector<double>>> counters_;
};
