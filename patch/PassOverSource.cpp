// The passes over a source: windows that overlap by the three bytes an offset near a window's
// end needs from the next, so that every offset is tried once, in order, on the bytes as the
// replacements before it left them.
#include "PassOverSource.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace moneypatch {
namespace {

// The bytes an offset reads past itself.
constexpr std::size_t Carried = 3;

} // namespace

TPatchReport PassOverSource(const TByteSource& source, std::int32_t amount,
                            std::span<const TOlderSource> olderSaves, const TOffsetTaker& take,
                            std::int32_t replacement) {
    const std::uint64_t size = source.Size();
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("the offsets of this save do not fit in 32 bits");
    constexpr std::size_t window = SourceWindow + Carried;
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(window);
    std::vector<std::unique_ptr<std::uint8_t[]>> olderBuffers;
    for (std::size_t i = 0; i < olderSaves.size(); ++i)
        olderBuffers.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(window));
    std::vector<TOlderSave> olderWindows(olderSaves.size());
    std::vector<std::uint32_t> shifted;

    TPatchReport report;
    std::size_t carried = 0; // bytes at the buffer's start already read, and perhaps replaced
    bool stopped = false;
    // Each window begins where the offsets not yet tried begin.
    for (std::uint64_t base = 0; base < size && !stopped;) {
        const auto fresh = static_cast<std::size_t>(
            std::min<std::uint64_t>(window - carried, size - base - carried));
        source.ReadAt({buffer.get() + carried, fresh}, base + carried);
        const std::size_t length = carried + fresh;
        for (std::size_t i = 0; i < olderSaves.size(); ++i) {
            const std::uint64_t olderSize = olderSaves[i].Bytes->Size();
            const auto held = static_cast<std::size_t>(
                base >= olderSize ? 0 : std::min<std::uint64_t>(length, olderSize - base));
            olderSaves[i].Bytes->ReadAt({olderBuffers[i].get(), held}, base);
            olderWindows[i] = {{olderBuffers[i].get(), held}, olderSaves[i].Amount};
        }
        const TOffsetBatches handOver = [&](std::span<const std::uint32_t> batch) {
            if (stopped)
                return;
            shifted.assign(batch.begin(), batch.end());
            for (std::uint32_t& offset : shifted)
                offset += static_cast<std::uint32_t>(base);
            if (!take(shifted))
                stopped = true;
        };
        const TPatchReport here = PatchMoneyNarrowedHandingOver(
            {buffer.get(), length}, amount, olderWindows, handOver, replacement);
        report.ReplacedCount += here.ReplacedCount;
        report.AmountPresent |= here.AmountPresent;
        if (base + length >= size)
            break;
        // The last three bytes, as the pass left them, begin the next window: the offsets
        // there were not tried, lacking the bytes after them.
        std::copy(buffer.get() + length - Carried, buffer.get() + length, buffer.get());
        carried = Carried;
        base += length - Carried;
    }
    return report;
}

std::size_t CountReplacements(const TByteSource& source, std::int32_t amount,
                              std::span<const TOlderSource> olderSaves, std::int32_t replacement,
                              std::size_t most) {
    std::size_t count = 0;
    if (most == 0)
        return 0;
    PassOverSource(
        source, amount, olderSaves,
        [&](std::span<const std::uint32_t> batch) {
            count += batch.size();
            return count < most;
        },
        replacement);
    return std::min(count, most);
}

bool WouldReplace(const TByteSource& source, std::int32_t amount,
                  std::span<const TOlderSource> olderSaves) {
    return CountReplacements(source, amount, olderSaves, ReplacementMoney, 1) != 0;
}

bool NarrowsToTheMoney(std::int32_t amount, std::span<const TOlderSource> olderSaves) {
    return std::any_of(olderSaves.begin(), olderSaves.end(),
                       [&](const TOlderSource& older) { return older.Amount != amount; });
}

} // namespace moneypatch
