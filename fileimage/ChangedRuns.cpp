// Changed runs kept in order and joined where they meet; their bytes one after another in one
// block, a run that grows at the end of it growing in place, as a pass's runs do.
#include "ChangedRuns.h"

#include <algorithm>

namespace moneypatch {

void TChangedRuns::Put(std::int64_t offset, std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return;
    const auto first = static_cast<std::uint32_t>(offset);
    const auto end = static_cast<std::uint32_t>(offset + static_cast<std::int64_t>(bytes.size()));
    // A pass puts its runs in ascending order: one past the last run needs no search.
    if (Runs.empty() || EndOf(Runs.back()) < first) {
        Runs.push_back(TPlace{first, static_cast<std::uint32_t>(bytes.size()),
                              static_cast<std::uint64_t>(Kept.size())});
        Kept.insert(Kept.end(), bytes.begin(), bytes.end());
        Live += bytes.size();
        return;
    }
    // The runs the new bytes meet: from the last that begins at or before them, if it reaches
    // them, to the last that begins at or before their end.
    auto from =
        std::upper_bound(Runs.begin(), Runs.end(), first,
                         [](std::uint32_t at, const TPlace& run) { return at < run.First; });
    if (from != Runs.begin() && EndOf(*std::prev(from)) >= first)
        --from;
    auto to = from;
    while (to != Runs.end() && to->First <= end)
        ++to;

    if (from == to) {
        // Meets nothing: a run of its own.
        const auto at = static_cast<std::uint64_t>(Kept.size());
        Kept.insert(Kept.end(), bytes.begin(), bytes.end());
        Runs.insert(from, TPlace{first, static_cast<std::uint32_t>(bytes.size()), at});
        Live += bytes.size();
        return;
    }
    const std::uint32_t joinedFirst = std::min(first, from->First);
    const std::uint32_t joinedEnd = std::max(end, EndOf(*std::prev(to)));
    // One run at the end of the block, met by bytes that begin inside it: it grows in place.
    if (to - from == 1 && from->First <= first && from->At + from->Size == Kept.size()) {
        Live += joinedEnd - joinedFirst - from->Size;
        from->Size = joinedEnd - joinedFirst;
        Kept.resize(from->At + from->Size);
        std::copy(bytes.begin(), bytes.end(),
                  Kept.begin() + static_cast<std::ptrdiff_t>(from->At + (first - from->First)));
        return;
    }
    std::vector<std::uint8_t> joined(joinedEnd - joinedFirst);
    for (auto run = from; run != to; ++run) {
        std::copy_n(Kept.begin() + static_cast<std::ptrdiff_t>(run->At), run->Size,
                    joined.begin() + (run->First - joinedFirst));
        Live -= run->Size;
    }
    std::copy(bytes.begin(), bytes.end(), joined.begin() + (first - joinedFirst));
    const auto at = static_cast<std::uint64_t>(Kept.size());
    Kept.insert(Kept.end(), joined.begin(), joined.end());
    Live += joined.size();
    *from = TPlace{joinedFirst, static_cast<std::uint32_t>(joined.size()), at};
    Runs.erase(from + 1, to);
    if (Kept.size() > 2 * Live + 4096)
        Compact();
}

void TChangedRuns::Compact() {
    std::vector<std::uint8_t> kept;
    kept.reserve(Live);
    for (TPlace& run : Runs) {
        const auto at = static_cast<std::uint64_t>(kept.size());
        kept.insert(kept.end(), Kept.begin() + static_cast<std::ptrdiff_t>(run.At),
                    Kept.begin() + static_cast<std::ptrdiff_t>(run.At + run.Size));
        run.At = at;
    }
    Kept = std::move(kept);
}

void TChangedRuns::Clear() {
    Runs.clear();
    Kept.clear();
    Kept.shrink_to_fit();
    Runs.shrink_to_fit();
    Live = 0;
}

void TChangedRuns::Overlay(std::span<std::uint8_t> into, std::int64_t offset) const {
    const std::int64_t end = offset + static_cast<std::int64_t>(into.size());
    auto run =
        std::upper_bound(Runs.begin(), Runs.end(), offset,
                         [](std::int64_t at, const TPlace& place) { return at < place.First; });
    if (run != Runs.begin())
        --run;
    for (; run != Runs.end() && run->First < end; ++run) {
        const std::int64_t from = std::max<std::int64_t>(offset, run->First);
        const std::int64_t to = std::min<std::int64_t>(end, EndOf(*run));
        if (from >= to)
            continue;
        std::copy_n(Kept.begin() + static_cast<std::ptrdiff_t>(run->At + (from - run->First)),
                    to - from, into.begin() + (from - offset));
    }
}

} // namespace moneypatch
