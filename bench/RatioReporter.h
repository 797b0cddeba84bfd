#pragma once
// A console reporter that also prints, at the end, each benchmark's time per item as a ratio of
// the baseline named for its group, so that figures from one run compare like with like.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace SentinelaBench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // pairs of (benchmark name, baseline name)
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> comparisons)
        : m_comparisons(std::move(comparisons))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_samples[baseName(run.benchmark_name())].push_back(run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // The median of the repetitions (with --benchmark_repetitions and random interleaving,
        // a benchmark and its baseline see the same machine state).
        for (auto& [name, samples] : m_samples) {
            std::sort(samples.begin(), samples.end());
            m_perIteration[name] = samples[samples.size() / 2];
        }
        std::printf("\nRatios (median time per iteration, same process):\n");
        for (const auto& [name, baseline] : m_comparisons) {
            const auto a = m_perIteration.find(name);
            const auto b = m_perIteration.find(baseline);
            if (a == m_perIteration.end() || b == m_perIteration.end() || b->second <= 0)
                continue;
            std::printf("  %-55s / %-45s = %.2f\n", name.c_str(), baseline.c_str(), a->second / b->second);
        }
    }

private:
    // "writer/transaction/min_time:1.000" -> "writer/transaction"
    static std::string baseName(const std::string& name)
    {
        auto option = name.find("/min_time:");
        if (option == std::string::npos)
            option = name.find("/iterations:");
        return option == std::string::npos ? name : name.substr(0, option);
    }

    std::vector<std::pair<std::string, std::string>> m_comparisons;
    std::map<std::string, std::vector<double>> m_samples;
    std::map<std::string, double> m_perIteration;
};

}  // namespace SentinelaBench
