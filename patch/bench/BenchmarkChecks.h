// A benchmark run that can fail: each benchmark notes whether its own result was right, and
// the run fails when one was wrong or a benchmark gave no figure. It ends with the ratios
// of benchmarks measured side by side in the run.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace moneypatch::bench {

// Notes one check of a benchmark's result; a wrong one marks the benchmark as failed.
void NoteCheck(benchmark::State& state, bool right);

// Runs the benchmarks the command line picks. For each pair {base, other}, prints how fast
// `other` ran beside `base` over each input both ran on (1: as fast). Returns the exit code.
int RunCheckedBenchmarks(int argc, char** argv,
                         const std::vector<std::pair<std::string, std::string>>& ratios);

} // namespace moneypatch::bench
