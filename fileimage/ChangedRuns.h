// The bytes an image holds other than the file it was loaded from: runs of changed bytes, kept
// apart from the file so that an image costs memory only for what changed.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace moneypatch {

class TChangedRuns {
public:
    // Puts `bytes` at `offset`, over whatever was there: a run that overlaps or touches another
    // joins it.
    void Put(std::int64_t offset, std::span<const std::uint8_t> bytes);
    // Copies into `into`, the image's bytes from `offset`, the parts of the runs it covers.
    void Overlay(std::span<std::uint8_t> into, std::int64_t offset) const;

    bool Empty() const { return Runs.empty(); }
    void Clear() { Runs.clear(); }
    // Each run's first offset and its bytes, in ascending order, none overlapping.
    const std::map<std::int64_t, std::vector<std::uint8_t>>& All() const { return Runs; }

private:
    std::map<std::int64_t, std::vector<std::uint8_t>> Runs;
};

} // namespace moneypatch
