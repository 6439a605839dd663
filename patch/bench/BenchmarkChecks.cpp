#include "BenchmarkChecks.h"

#include <cstdio>
#include <map>
#include <set>
#include <unistd.h>

namespace moneypatch::bench {
namespace {

int Failures = 0;

// The console output, and beside it each benchmark's time per iteration by input and name
// ("Sparse/Listed/real_time" is input Sparse, name Listed).
class TRecordingReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that figures kept in a file read plainly.
    TRecordingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With repetitions, the median stands for the benchmark.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median)
                continue;
            std::string name = run.benchmark_name();
            if (median)
                name = name.substr(0, name.rfind('_'));
            const auto slash = name.find('/');
            if (slash == std::string::npos)
                continue;
            const auto end = name.find('/', slash + 1);
            TTimes& times = Times[name.substr(0, slash)][name.substr(slash + 1, end - slash - 1)];
            if (median || !times.Median)
                times = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(), median};
            Reported.insert(name);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    struct TTimes {
        double Real = 0, Cpu = 0;
        bool Median = false;
    };
    std::map<std::string, std::map<std::string, TTimes>> Times;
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

    // Real time is what a player waits; processor time holds steadier on a busy machine.
    std::printf("\nthroughput beside the plain patch, measured in this run (1: as fast)\n"
                "%-8s %-18s %-12s %5s %5s\n",
                "input", "pass", "beside", "real", "cpu");
    for (const auto& [input, byName] : reporter.Times) {
        for (const auto& [base, other] : ratios) {
            const auto b = byName.find(base), o = byName.find(other);
            if (b != byName.end() && o != byName.end() && o->second.Real > 0 && o->second.Cpu > 0)
                std::printf("%-8s %-18s %-12s %5.2f %5.2f\n", input.c_str(), other.c_str(),
                            base.c_str(), b->second.Real / o->second.Real,
                            b->second.Cpu / o->second.Cpu);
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
