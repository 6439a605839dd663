#include "BenchmarkChecks.h"

#include <cstdio>
#include <map>
#include <set>

namespace moneypatch::bench {
namespace {

int Failures = 0;

// The console output, and beside it each benchmark's time per iteration by input and name
// ("Sparse/Listed/real_time" is input Sparse, name Listed).
class TRecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            const auto end = name.find('/', slash + 1);
            if (slash == std::string::npos)
                continue;
            Seconds[name.substr(0, slash)][name.substr(slash + 1, end - slash - 1)] =
                run.GetAdjustedRealTime();
            Reported.insert(name);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::map<std::string, double>> Seconds;
    std::set<std::string> Reported;
};

} // namespace

void NoteCheck(benchmark::State& state, bool right) {
    if (!right) {
        ++Failures;
        state.SkipWithError("the result differs from the plain loop's");
    }
}

int RunCheckedBenchmarks(int argc, char** argv,
                         const std::vector<std::pair<std::string, std::string>>& ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    TRecordingReporter reporter;
    const std::size_t run = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nthroughput beside the plain patch, measured in this run (1: as fast)\n");
    for (const auto& [input, byName] : reporter.Seconds) {
        for (const auto& [base, other] : ratios) {
            const auto b = byName.find(base), o = byName.find(other);
            if (b != byName.end() && o != byName.end() && o->second > 0)
                std::printf("%-8s %-14s vs %-12s %5.2f\n", input.c_str(), other.c_str(),
                            base.c_str(), b->second / o->second);
        }
    }
    if (Failures) {
        std::fprintf(stderr, "%d benchmark(s) gave a wrong result\n", Failures);
        return 1;
    }
    if (run == 0 || reporter.Reported.size() != run) {
        std::fprintf(stderr, "%zu benchmark(s) picked, %zu gave a figure\n", run,
                     reporter.Reported.size());
        return 1;
    }
    return 0;
}

} // namespace moneypatch::bench
