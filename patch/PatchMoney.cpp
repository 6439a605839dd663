#include "PatchMoney.h"

#include "PatchMoneyPass.h"
#include "PatchMoneyScans.h"
#include "PatchMoneyX86.h"

#include <limits>
#include <stdexcept>
#include <utility>

namespace moneypatch {
namespace {

template <class TRule>
pass::TPass<TRule> RunPass(TScan scan, std::span<std::uint8_t> bytes, std::int32_t amount,
                           TRule rule) {
    pass::TPass<TRule> run{bytes.data(), bytes.size(), pass::TPattern(amount), std::move(rule)};
    switch (scan) {
#ifdef MONEYPATCH_X86
    case TScan::Avx2:
        pass::ScanAvx2(run);
        break;
    case TScan::Sse2:
        pass::ScanSse2(run);
        break;
#endif
    default:
        run.FinishFrom(0);
        break;
    }
    return run;
}

} // namespace

bool ScanSupported(TScan scan) {
#ifdef MONEYPATCH_X86
    return scan != TScan::Avx2 || pass::HasAvx2();
#else
    return scan == TScan::Scalar;
#endif
}

TScan BestScan() {
    return ScanSupported(TScan::Avx2)   ? TScan::Avx2
           : ScanSupported(TScan::Sse2) ? TScan::Sse2
                                        : TScan::Scalar;
}

bool PatchMoneyWith(TScan scan, std::span<std::uint8_t> bytes, std::int32_t amount) {
    return RunPass(scan, bytes, amount, pass::TReplaceEvery{}).Found;
}

TCountedPatch PatchMoneyCountingRunFills(TScan scan, std::span<std::uint8_t> bytes,
                                         std::int32_t amount) {
    const auto run = RunPass(scan, bytes, amount, pass::TReplaceEveryCountingRuns{});
    return {run.Found, run.Rule.RunFills};
}

TPatchReport PatchMoneyNarrowedWith(TScan scan, std::span<std::uint8_t> bytes, std::int32_t amount,
                                    std::span<const TOlderSave> olderSaves, TOffsets offsets) {
    // The last offset tried is size - 4.
    if (offsets == TOffsets::Listed &&
        bytes.size() > std::size_t{std::numeric_limits<std::uint32_t>::max()} + 4)
        throw std::length_error("too large a buffer to list its offsets in 32 bits");
    auto run = RunPass(scan, bytes, amount, pass::TNarrowing(olderSaves, offsets));
    return {run.Rule.ReplacedCount, std::move(run.Rule.ReplacedOffsets), run.Rule.AmountMet};
}

bool PatchMoney(std::span<std::uint8_t> bytes, std::int32_t amount) {
    static const TScan best = BestScan();
    return PatchMoneyWith(best, bytes, amount);
}

TPatchReport PatchMoneyNarrowed(std::span<std::uint8_t> bytes, std::int32_t amount,
                                std::span<const TOlderSave> olderSaves, TOffsets offsets) {
    static const TScan best = BestScan();
    return PatchMoneyNarrowedWith(best, bytes, amount, olderSaves, offsets);
}

} // namespace moneypatch
