// The ways the scan can run on this processor, so tests and benchmarks can hold each one
// against the plain loop. PatchMoney and PatchMoneyNarrowed pick the fastest that the
// processor has.
#pragma once

#include "PatchMoney.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace moneypatch {

enum class TScan { Scalar, Sse2, Avx2 };

bool ScanSupported(TScan scan);
TScan BestScan();
bool PatchMoneyWith(TScan scan, std::span<std::uint8_t> bytes, std::int32_t amount,
                    std::int32_t replacement = ReplacementMoney);
TPatchReport PatchMoneyNarrowedWith(TScan scan, std::span<std::uint8_t> bytes, std::int32_t amount,
                                    std::span<const TOlderSave> olderSaves,
                                    TOffsets offsets = TOffsets::Listed,
                                    std::int32_t replacement = ReplacementMoney,
                                    const TOffsetBatches* handOver = nullptr);

// PatchMoneyWith, also telling how many blocks of offsets were filled as one run of the
// amount's byte rather than match by match: shows that the fast path for runs is taken.
struct TCountedPatch {
    bool Found;
    std::size_t RunFills;
};
TCountedPatch PatchMoneyCountingRunFills(TScan scan, std::span<std::uint8_t> bytes,
                                         std::int32_t amount);

} // namespace moneypatch
