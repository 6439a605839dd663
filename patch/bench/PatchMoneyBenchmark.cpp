// Throughput of the scan, side by side with the plain loop and with memchr over the same
// buffers. Buffer size: BENCH_BYTES (default 1 GiB).
#include "PatchMoney.h"
#include "PatchMoneyScans.h"
#include "ReferencePatchMoney.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

using namespace moneypatch;

namespace {

std::size_t BufferSize() {
    const char* text = std::getenv("BENCH_BYTES");
    return text ? std::strtoull(text, nullptr, 10) : std::size_t{1} << 30;
}

// Random bytes that never hold 0xFF, so memchr for 0xFF reads the whole buffer, and hold
// 500 only where it is planted (a replacement elsewhere would leave an 0xFF behind).
std::vector<std::uint8_t>& RandomBytes() {
    static std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(BufferSize());
        std::mt19937_64 random(1);
        for (std::size_t i = 0; i + 8 <= b.size(); i += 8) {
            std::uint64_t word = random();
            for (int k = 0; k < 8; ++k)
                b[i + k] = static_cast<std::uint8_t>((word >> (8 * k)) % 255);
        }
        for (std::size_t i = 0; i + 4 <= b.size(); ++i)
            if (b[i] == 0xF4 && b[i + 1] == 0x01 && b[i + 2] == 0 && b[i + 3] == 0)
                b[i] = 0x02;
        return b;
    }();
    return bytes;
}

std::vector<std::uint8_t>& Zeros() {
    static std::vector<std::uint8_t> bytes(BufferSize(), 0);
    return bytes;
}

// 1,000 copies of 500 at fixed random offsets.
void PlantAmounts(std::vector<std::uint8_t>& bytes) {
    std::mt19937_64 random(2);
    for (int k = 0; k < 1000; ++k) {
        std::size_t at = random() % (bytes.size() - 4);
        const std::uint8_t amount[4] = {0xF4, 0x01, 0x00, 0x00};
        std::memcpy(bytes.data() + at, amount, 4);
    }
}

enum class TMethod { Fast, Sse2, Plain, Memchr };

bool RunMethod(TMethod method, std::vector<std::uint8_t>& bytes, std::int32_t amount) {
    switch (method) {
    case TMethod::Fast:
        return PatchMoney(bytes, amount);
    case TMethod::Sse2:
        return PatchMoneyWith(TScan::Sse2, bytes, amount);
    case TMethod::Plain:
        return testing::ReferencePatchMoney(bytes, amount);
    case TMethod::Memchr:
        return std::memchr(bytes.data(), 0xFF, bytes.size()) != nullptr;
    }
    return false;
}

void Sparse(benchmark::State& state, TMethod method) {
    auto& bytes = RandomBytes();
    for (auto _ : state) {
        state.PauseTiming();
        PlantAmounts(bytes);
        state.ResumeTiming();
        benchmark::DoNotOptimize(RunMethod(method, bytes, 500));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void Absent(benchmark::State& state, TMethod method) {
    auto& bytes = RandomBytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunMethod(method, bytes, 0x7EFEFEFE));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The densest case there is: amount 0 over zeros, a replacement every four bytes.
void Dense(benchmark::State& state, TMethod method) {
    auto& bytes = Zeros();
    for (auto _ : state) {
        state.PauseTiming();
        std::memset(bytes.data(), 0, bytes.size());
        state.ResumeTiming();
        benchmark::DoNotOptimize(RunMethod(method, bytes, 0));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

} // namespace

BENCHMARK_CAPTURE(Sparse, PatchMoney, TMethod::Fast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Sparse, Sse2, TMethod::Sse2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Sparse, PlainLoop, TMethod::Plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Sparse, Memchr, TMethod::Memchr)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Absent, PatchMoney, TMethod::Fast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Absent, PlainLoop, TMethod::Plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Dense, PatchMoney, TMethod::Fast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Dense, Sse2, TMethod::Sse2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Dense, PlainLoop, TMethod::Plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Dense, Memchr, TMethod::Memchr)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
