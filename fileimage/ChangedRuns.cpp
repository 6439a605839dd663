// Changed runs kept in order and joined where they meet.
#include "ChangedRuns.h"

#include <algorithm>
#include <iterator>

namespace moneypatch {

void TChangedRuns::Put(std::int64_t offset, std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return;
    std::int64_t first = offset;
    const std::int64_t end = offset + static_cast<std::int64_t>(bytes.size());
    // The run that begins at or before `offset` and reaches it joins the new one at its front.
    auto at = Runs.upper_bound(offset);
    std::vector<std::uint8_t> joined;
    if (at != Runs.begin()) {
        auto before = std::prev(at);
        const std::int64_t beforeEnd =
            before->first + static_cast<std::int64_t>(before->second.size());
        if (beforeEnd >= offset) {
            first = before->first;
            joined = std::move(before->second);
            at = Runs.erase(before);
        }
    }
    const auto place = static_cast<std::size_t>(offset - first);
    if (joined.size() < place + bytes.size())
        joined.resize(place + bytes.size());
    std::copy(bytes.begin(), bytes.end(), joined.begin() + static_cast<std::ptrdiff_t>(place));
    // Runs that begin inside or right after the new bytes: their part past it stays.
    while (at != Runs.end() && at->first <= end) {
        const std::int64_t runEnd = at->first + static_cast<std::int64_t>(at->second.size());
        if (runEnd > end) {
            const auto kept = static_cast<std::size_t>(end - at->first);
            joined.insert(joined.end(), at->second.begin() + static_cast<std::ptrdiff_t>(kept),
                          at->second.end());
        }
        at = Runs.erase(at);
    }
    Runs.emplace(first, std::move(joined));
}

void TChangedRuns::Overlay(std::span<std::uint8_t> into, std::int64_t offset) const {
    const std::int64_t end = offset + static_cast<std::int64_t>(into.size());
    auto at = Runs.upper_bound(offset);
    if (at != Runs.begin())
        --at;
    for (; at != Runs.end() && at->first < end; ++at) {
        const std::int64_t runEnd = at->first + static_cast<std::int64_t>(at->second.size());
        const std::int64_t from = std::max(offset, at->first);
        const std::int64_t to = std::min(end, runEnd);
        if (from >= to)
            continue;
        std::copy_n(at->second.begin() + (from - at->first), to - from,
                    into.begin() + (from - offset));
    }
}

} // namespace moneypatch
