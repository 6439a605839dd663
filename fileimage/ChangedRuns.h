// The bytes an image holds other than the file it was loaded from: runs of changed bytes, kept
// apart from the file so that an image costs memory only for what changed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace moneypatch {

class TChangedRuns {
public:
    // Puts `bytes` at `offset` (both inside an image, so below 2^31), over whatever was there:
    // a run that overlaps or touches another joins it.
    void Put(std::int64_t offset, std::span<const std::uint8_t> bytes);
    // Copies into `into`, the image's bytes from `offset`, the parts of the runs it covers.
    void Overlay(std::span<std::uint8_t> into, std::int64_t offset) const;

    bool Empty() const { return Runs.empty(); }
    void Clear();
    std::size_t Count() const { return Runs.size(); }
    // Hands each run, its first offset and its bytes, to `take`, in ascending order; none
    // overlap or touch. `take` returns false to stop.
    template <typename TTake> void ForEach(TTake&& take) const {
        for (const TPlace& run : Runs)
            if (!take(std::int64_t{run.First}, std::span(Kept).subspan(run.At, run.Size)))
                return;
    }

private:
    // A run's place in the image and where its bytes are kept: sixteen bytes a run, however
    // many a pass over a save full of the amount makes.
    struct TPlace {
        std::uint32_t First = 0;
        std::uint32_t Size = 0;
        std::uint64_t At = 0; // in Kept
    };

    std::uint32_t EndOf(const TPlace& run) const { return run.First + run.Size; }
    // Keeps the bytes of the runs only: those of runs since joined are let go of.
    void Compact();

    std::vector<TPlace> Runs; // ascending, none overlapping or touching
    std::vector<std::uint8_t> Kept;
    std::uint64_t Live = 0; // the bytes of Kept that runs still use
};

} // namespace moneypatch
