// Throughput of the scan, side by side with the plain loop and with memchr over the same
// buffers, and of the listed (dry run) and narrowed passes (listed and counted) beside the
// plain patch, on each vector scan. Buffer size: BENCH_BYTES (default 1 GiB). On buffers of up to
// 64 MiB every benchmark also holds its own result against the plain loop, and the run fails when
// one differs or a benchmark gives no figure.
#include "BenchmarkChecks.h"
#include "PatchMoney.h"
#include "PatchMoneyScans.h"
#include "ReferencePatchMoney.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <span>
#include <vector>

using namespace moneypatch;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::size_t BufferSize() {
    const char* text = std::getenv("BENCH_BYTES");
    return text ? std::strtoull(text, nullptr, 10) : std::size_t{1} << 30;
}

// Random bytes that never hold 0xFF, so memchr for 0xFF reads the whole buffer, and hold
// 500 only where it is planted (a replacement elsewhere would leave an 0xFF behind).
Bytes MakeRandomBytes() {
    Bytes b(BufferSize());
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
}

Bytes& RandomBytes() {
    static Bytes bytes = MakeRandomBytes();
    return bytes;
}

Bytes& Zeros() {
    static Bytes bytes(BufferSize(), 0);
    return bytes;
}

// 1,000 copies of an amount at fixed random offsets; with `everyOther`, only at every
// second of those offsets.
void PlantAmounts(Bytes& bytes, std::int32_t amount, bool everyOther = false) {
    const testing::TStored stored(amount);
    std::mt19937_64 random(2);
    for (int k = 0; k < 1000; ++k) {
        std::size_t at = random() % (bytes.size() - 4);
        if (!everyOther || k % 2 == 0)
            std::memcpy(bytes.data() + at, stored.Bytes, 4);
    }
}

// The older save of a sparse run: the money was 350 at half the places that hold 500 now.
const TOlderSave& SparseOlder() {
    static const Bytes bytes = [] {
        Bytes b = MakeRandomBytes();
        PlantAmounts(b, 350, true);
        return b;
    }();
    static const TOlderSave older{bytes, 350};
    return older;
}

// The older save of a dense run: zeros as well, so every match needs the full check.
const TOlderSave& DenseOlder() {
    static const Bytes bytes(BufferSize(), 0);
    static const TOlderSave older{bytes, 0};
    return older;
}

// Another older save of the dense run: random bytes with zeros at 500 places, so the
// narrowing turns down nearly every match and the list stays short.
const TOlderSave& DenseOlderFewZeros() {
    static const Bytes bytes = [] {
        Bytes b = MakeRandomBytes();
        PlantAmounts(b, 0, true);
        return b;
    }();
    static const TOlderSave older{bytes, 0};
    return older;
}

// Listed: the dry run, every offset listed. Narrowed, NarrowedToFew: narrowed by an older
// save, listed; NarrowedCounted: the same pass counting only, as a save with narrowing runs.
// ChosenValue: the counted pass writing a value of the user's instead of 99999999.
enum class TMode {
    Patch,
    Listed,
    Narrowed,
    NarrowedCounted,
    NarrowedToFew,
    ChosenValue,
    PlainLoop,
    Memchr
};

// A value as a user might choose it for a game that caps the money lower.
constexpr std::int32_t ChosenMoney = 999999;

std::int32_t ValueWritten(TMode mode) {
    return mode == TMode::ChosenValue ? ChosenMoney : ReplacementMoney;
}

struct TMethod {
    TMode Mode;
    TScan Scan;
};
constexpr TMethod Fast{TMode::Patch, TScan::Avx2}, Sse2{TMode::Patch, TScan::Sse2},
    Listed{TMode::Listed, TScan::Avx2}, ListedSse2{TMode::Listed, TScan::Sse2},
    Narrowed{TMode::Narrowed, TScan::Avx2}, NarrowedSse2{TMode::Narrowed, TScan::Sse2},
    NarrowedCounted{TMode::NarrowedCounted, TScan::Avx2},
    NarrowedCountedSse2{TMode::NarrowedCounted, TScan::Sse2},
    NarrowedToFew{TMode::NarrowedToFew, TScan::Avx2},
    NarrowedToFewSse2{TMode::NarrowedToFew, TScan::Sse2},
    ChosenValue{TMode::ChosenValue, TScan::Avx2}, ChosenValueSse2{TMode::ChosenValue, TScan::Sse2},
    Plain{TMode::PlainLoop, TScan::Scalar}, Memchr{TMode::Memchr, TScan::Scalar};

struct TOutcome {
    bool Found = false;
    std::size_t Count = 0;
    std::vector<std::uint32_t> Offsets;
};

bool Narrows(TMode mode) {
    return mode == TMode::Narrowed || mode == TMode::NarrowedCounted ||
           mode == TMode::NarrowedToFew;
}

// The AVX2 methods run the entry points the program calls, which pick the best scan.
TOutcome RunMethod(TMethod method, Bytes& bytes, std::int32_t amount, const TOlderSave& older) {
    const bool best = method.Scan == TScan::Avx2;
    switch (method.Mode) {
    case TMode::Patch:
        return {
            best ? PatchMoney(bytes, amount) : PatchMoneyWith(method.Scan, bytes, amount), 0, {}};
    case TMode::Listed:
    case TMode::Narrowed:
    case TMode::NarrowedCounted:
    case TMode::NarrowedToFew:
    case TMode::ChosenValue: {
        const std::span<const TOlderSave> olderSaves(&older, Narrows(method.Mode));
        const TOffsets offsets =
            method.Mode == TMode::NarrowedCounted || method.Mode == TMode::ChosenValue
                ? TOffsets::Counted
                : TOffsets::Listed;
        const std::int32_t value = ValueWritten(method.Mode);
        TPatchReport report =
            best ? PatchMoneyNarrowed(bytes, amount, olderSaves, offsets, value)
                 : PatchMoneyNarrowedWith(method.Scan, bytes, amount, olderSaves, offsets, value);
        return {report.ReplacedCount != 0, report.ReplacedCount, std::move(report.ReplacedOffsets)};
    }
    case TMode::PlainLoop:
        return {testing::ReferencePatchMoney(bytes, amount), 0, {}};
    case TMode::Memchr:
        return {std::memchr(bytes.data(), 0xFF, bytes.size()) != nullptr, 0, {}};
    }
    return {};
}

// Runs the method once more on `input`, outside the timing, and holds it against the plain
// loop with the same condition.
void CheckMethod(benchmark::State& state, TMethod method, const Bytes& input, std::int32_t amount,
                 const TOlderSave& older) {
    if (input.size() > (std::size_t{64} << 20) || method.Mode == TMode::Memchr)
        return;
    const bool counting =
        method.Mode == TMode::Listed || method.Mode == TMode::ChosenValue || Narrows(method.Mode);
    const bool listing =
        counting && method.Mode != TMode::NarrowedCounted && method.Mode != TMode::ChosenValue;
    const std::span<const TOlderSave> olderSaves(&older, Narrows(method.Mode));
    Bytes expected = input, actual = input;
    const TPatchReport wanted = testing::ReferencePatchMoneyNarrowed(expected, amount, olderSaves,
                                                                     ValueWritten(method.Mode));
    const TOutcome got = RunMethod(method, actual, amount, older);
    bench::NoteCheck(state, actual == expected && got.Found == (wanted.ReplacedCount != 0) &&
                                (!counting || got.Count == wanted.ReplacedCount) &&
                                got.Offsets == (listing ? wanted.ReplacedOffsets
                                                        : std::vector<std::uint32_t>{}));
}

void Sparse(benchmark::State& state, TMethod method) {
    auto& bytes = RandomBytes();
    const TOlderSave& older = SparseOlder();
    for (auto _ : state) {
        state.PauseTiming();
        PlantAmounts(bytes, 500);
        state.ResumeTiming();
        benchmark::DoNotOptimize(RunMethod(method, bytes, 500, older));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    PlantAmounts(bytes, 500);
    CheckMethod(state, method, bytes, 500, older);
}

void Absent(benchmark::State& state, TMethod method) {
    auto& bytes = RandomBytes();
    const TOlderSave& older = SparseOlder();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunMethod(method, bytes, 0x7EFEFEFE, older));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    CheckMethod(state, method, bytes, 0x7EFEFEFE, older);
}

// The densest case there is: amount 0 over zeros, a replacement every four bytes.
void Dense(benchmark::State& state, TMethod method) {
    auto& bytes = Zeros();
    const TOlderSave& older =
        method.Mode == TMode::NarrowedToFew ? DenseOlderFewZeros() : DenseOlder();
    for (auto _ : state) {
        state.PauseTiming();
        std::memset(bytes.data(), 0, bytes.size());
        state.ResumeTiming();
        benchmark::DoNotOptimize(RunMethod(method, bytes, 0, older));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    std::memset(bytes.data(), 0, bytes.size());
    CheckMethod(state, method, bytes, 0, older);
}

} // namespace

#define MONEYPATCH_BENCH(input, name, method)                                                      \
    BENCHMARK_CAPTURE(input, name, method)->Unit(benchmark::kMillisecond)->UseRealTime()

MONEYPATCH_BENCH(Sparse, PatchMoney, Fast);
MONEYPATCH_BENCH(Sparse, Listed, Listed);
MONEYPATCH_BENCH(Sparse, Narrowed, Narrowed);
MONEYPATCH_BENCH(Sparse, NarrowedCounted, NarrowedCounted);
MONEYPATCH_BENCH(Sparse, Sse2, Sse2);
MONEYPATCH_BENCH(Sparse, ListedSse2, ListedSse2);
MONEYPATCH_BENCH(Sparse, NarrowedSse2, NarrowedSse2);
MONEYPATCH_BENCH(Sparse, NarrowedCountedSse2, NarrowedCountedSse2);
MONEYPATCH_BENCH(Sparse, ChosenValue, ChosenValue);
MONEYPATCH_BENCH(Sparse, ChosenValueSse2, ChosenValueSse2);
MONEYPATCH_BENCH(Sparse, PlainLoop, Plain);
MONEYPATCH_BENCH(Sparse, Memchr, Memchr);
MONEYPATCH_BENCH(Absent, PatchMoney, Fast);
MONEYPATCH_BENCH(Absent, PlainLoop, Plain);
MONEYPATCH_BENCH(Dense, PatchMoney, Fast);
MONEYPATCH_BENCH(Dense, Listed, Listed);
MONEYPATCH_BENCH(Dense, Narrowed, Narrowed);
MONEYPATCH_BENCH(Dense, NarrowedCounted, NarrowedCounted);
MONEYPATCH_BENCH(Dense, Sse2, Sse2);
MONEYPATCH_BENCH(Dense, ListedSse2, ListedSse2);
MONEYPATCH_BENCH(Dense, NarrowedSse2, NarrowedSse2);
MONEYPATCH_BENCH(Dense, NarrowedCountedSse2, NarrowedCountedSse2);
MONEYPATCH_BENCH(Dense, NarrowedToFew, NarrowedToFew);
MONEYPATCH_BENCH(Dense, NarrowedToFewSse2, NarrowedToFewSse2);
MONEYPATCH_BENCH(Dense, ChosenValue, ChosenValue);
MONEYPATCH_BENCH(Dense, ChosenValueSse2, ChosenValueSse2);
MONEYPATCH_BENCH(Dense, PlainLoop, Plain);
MONEYPATCH_BENCH(Dense, Memchr, Memchr);

int main(int argc, char** argv) {
    return bench::RunCheckedBenchmarks(argc, argv,
                                       {{"PatchMoney", "Listed"},
                                        {"PatchMoney", "Narrowed"},
                                        {"PatchMoney", "NarrowedCounted"},
                                        {"PatchMoney", "NarrowedToFew"},
                                        {"PatchMoney", "ChosenValue"},
                                        {"Sse2", "ListedSse2"},
                                        {"Sse2", "NarrowedSse2"},
                                        {"Sse2", "NarrowedCountedSse2"},
                                        {"Sse2", "NarrowedToFewSse2"},
                                        {"Sse2", "ChosenValueSse2"}});
}
