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
    // pairs of (benchmark name, baseline name); and, for benchmarks run on several threads,
    // pairs whose items per second (all threads together) are compared instead
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> comparisons,
                           std::vector<std::pair<std::string, std::string>> throughputComparisons = {})
        : m_comparisons(std::move(comparisons)), m_throughputComparisons(std::move(throughputComparisons))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                m_samples[baseName(run.benchmark_name())].push_back(run.GetAdjustedRealTime());
                const auto rate = run.counters.find("items_per_second");
                if (rate != run.counters.end())
                    m_rates[baseName(run.benchmark_name())].push_back(double(rate->second));
            }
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
        if (m_throughputComparisons.empty())
            return;
        std::map<std::string, double> rates;
        for (auto& [name, samples] : m_rates) {
            std::sort(samples.begin(), samples.end());
            rates[name] = samples[samples.size() / 2];
        }
        std::printf("\nThroughput ratios (median items per second, all threads together):\n");
        for (const auto& [name, baseline] : m_throughputComparisons) {
            const auto a = rates.find(name);
            const auto b = rates.find(baseline);
            if (a == rates.end() || b == rates.end() || b->second <= 0)
                continue;
            std::printf("  %-55s / %-45s = %.2f\n", name.c_str(), baseline.c_str(), a->second / b->second);
        }
    }

private:
    // "writer/transaction/min_time:1.000" -> "writer/transaction"; "/real_time" and "/threads:8"
    // stay part of the name
    static std::string baseName(const std::string& name)
    {
        std::string result = name;
        for (const char* option : {"/min_time:", "/iterations:"}) {
            const auto at = result.find(option);
            if (at == std::string::npos)
                continue;
            const auto next = result.find('/', at + 1);
            result.erase(at, next == std::string::npos ? std::string::npos : next - at);
        }
        return result;
    }

    std::vector<std::pair<std::string, std::string>> m_comparisons;
    std::vector<std::pair<std::string, std::string>> m_throughputComparisons;
    std::map<std::string, std::vector<double>> m_samples;
    std::map<std::string, std::vector<double>> m_rates;
    std::map<std::string, double> m_perIteration;
};

}  // namespace SentinelaBench
