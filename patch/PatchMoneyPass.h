// The pass that every way of scanning shares: what happens at a match, and how a block of
// offsets found by vector compares is judged. Only the scans include this.
//
// The pass is exactly the one-offset-at-a-time loop: every offset, in order, judged on the
// bytes as they stand after the replacements before it. It runs fast by finding the next
// offset whose current bytes match with vector compares, many offsets at once.
//
// Why that is exact: a replacement at q changes bytes q..q+3 only, so a match computed for
// an offset q+4 or later is still true afterwards. Offsets q+1..q+3 see the replacement's
// last three, two or one bytes (for 99999999, FF E0 F5 05: E0 F5 05.., F5 05.., 05..); they
// are checked again one by one, but only when the amount's first bytes could match there.
// For any other amount they cannot match. Whatever the replacement, even the amount itself.
// A match that the narrowing turns down changes nothing, so the matches computed after it stand.
#pragma once

#include "PatchMoney.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <vector>

namespace moneypatch::pass {

inline std::uint32_t Load32(const std::uint8_t* at) {
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}
inline void Store32(std::uint8_t* at, std::uint32_t value) {
    std::memcpy(at, &value, 4);
}

// An amount's four bytes as stored in a file, least significant first.
inline void StoredBytes(std::int32_t amount, std::uint8_t (&bytes)[4]) {
    const auto bits = static_cast<std::uint32_t>(amount);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// The stored bytes read in the machine's byte order, to compare with Load32.
inline std::uint32_t StoredValue(std::int32_t amount) {
    std::uint8_t bytes[4];
    StoredBytes(amount, bytes);
    return Load32(bytes);
}

struct TPattern {
    TPattern(std::int32_t amount, std::int32_t replacement) {
        StoredBytes(amount, Bytes);
        Value = Load32(Bytes);
        std::uint8_t r[4];
        StoredBytes(replacement, r);
        Replacement = Load32(r);
        // Can the bytes just written, followed by whatever comes next, match one, two or
        // three offsets further on?
        FollowPossible = Bytes[0] == r[3] || (Bytes[0] == r[2] && Bytes[1] == r[3]) ||
                         (Bytes[0] == r[1] && Bytes[1] == r[2] && Bytes[2] == r[3]);
        Uniform = Bytes[0] == Bytes[1] && Bytes[1] == Bytes[2] && Bytes[2] == Bytes[3];
    }
    std::uint8_t Bytes[4];
    std::uint32_t Value;
    std::uint32_t Replacement;
    bool FollowPossible;
    // All four bytes alike (0 is 00 00 00 00): a run of that byte matches at every offset.
    bool Uniform;
};

// The plain patch: every match is replaced and nothing is noted. Everything it adds to the
// pass folds away.
struct TReplaceEvery {
    static constexpr bool Narrows = false;
    bool Allows(std::size_t) { return true; }
    void Replaced(std::size_t) {}
    void ReplacedEveryFourth(std::size_t, std::size_t) {}
    void FillingRun() {}
};

// The plain patch, counting the blocks filled as one run: lets tests see the fast path taken.
struct TReplaceEveryCountingRuns : TReplaceEvery {
    void FillingRun() { ++RunFills; }
    std::size_t RunFills = 0;
};

// Replaces only where every older save holds its own amount, and counts the offsets replaced
// (listing them too when asked).
class TNarrowing {
public:
    static constexpr bool Narrows = true;
    struct TOlder {
        const std::uint8_t* Data;
        std::size_t Size;
        std::uint8_t Bytes[4];
        std::uint32_t Value;
        bool HoldsAt(std::size_t at) const {
            return Size >= 4 && at <= Size - 4 && Load32(Data + at) == Value;
        }
        // Which of the `width` offsets from p hold the amount, one by one: for the end of
        // the save, where a vector load would reach past it.
        std::uint64_t HoldsOneByOne(std::size_t p, std::size_t width) const {
            std::uint64_t held = 0;
            for (std::size_t k = 0; k < width; ++k)
                held |= std::uint64_t{HoldsAt(p + k)} << k;
            return held;
        }
    };
    // With `handOver`, the offsets go to it in batches as they are found instead of being kept.
    TNarrowing(std::span<const TOlderSave> olderSaves, TOffsets offsets,
               const TOffsetBatches* handOver = nullptr)
        : Lists(offsets == TOffsets::Listed || handOver), HandOver(handOver) {
        for (const TOlderSave& older : olderSaves) {
            TOlder o{older.Bytes.data(), older.Bytes.size(), {}, StoredValue(older.Amount)};
            StoredBytes(older.Amount, o.Bytes);
            Older.push_back(o);
        }
    }
    std::span<const TOlder> OlderSaves() const { return Older; }
    // Asked for each match the scan did not judge a block at a time, in order.
    bool Allows(std::size_t at) {
        AmountMet = true;
        return Holds(at);
    }
    // Whether every older save holds its amount at `at`.
    bool Holds(std::size_t at) const {
        for (const TOlder& older : Older) {
            if (!older.HoldsAt(at))
                return false;
        }
        return true;
    }
    void Met() { AmountMet = true; }
    void Replaced(std::size_t at) {
        ++ReplacedCount;
        if (Lists)
            List(at);
    }
    // Replaced at `first` and every fourth offset before `end`: counted in one step.
    void ReplacedEveryFourth(std::size_t first, std::size_t end) {
        ReplacedCount += (end - first) / 4;
        if (Lists)
            for (std::size_t at = first; at < end; at += 4)
                List(at);
    }
    // Hands over what is still kept, at the end of the pass.
    void HandOverTheRest() {
        if (HandOver && !ReplacedOffsets.empty())
            (*HandOver)(ReplacedOffsets);
        if (HandOver)
            ReplacedOffsets.clear();
    }
    void FillingRun() {}

    std::size_t ReplacedCount = 0;
    std::vector<std::uint32_t> ReplacedOffsets;
    bool AmountMet = false;

private:
    // Offsets handed over at a time: 256 KiB of them.
    static constexpr std::size_t Batch = 65536;

    void List(std::size_t at) {
        ReplacedOffsets.push_back(static_cast<std::uint32_t>(at));
        if (HandOver && ReplacedOffsets.size() == Batch) {
            (*HandOver)(ReplacedOffsets);
            ReplacedOffsets.clear();
        }
    }

    bool Lists;
    const TOffsetBatches* HandOver;
    std::vector<TOlder> Older;
};

template <class TRule> struct TPass {
    std::uint8_t* Data;
    std::size_t Size;
    TPattern Pattern;
    [[no_unique_address]] TRule Rule;
    bool Found = false;
    std::size_t Next = 0; // the first offset not yet judged

    // Replaces at q, a match the rule allowed, then judges the offsets that overlap what
    // was written.
    void ReplaceAt(std::size_t q) {
        Store32(Data + q, Pattern.Replacement);
        Rule.Replaced(q);
        Found = true;
        Next = q + 4;
        if (!Pattern.FollowPossible)
            return;
        for (std::size_t m = q + 1; m < Next && m + 4 <= Size; ++m) {
            if (Load32(Data + m) == Pattern.Value && Rule.Allows(m)) {
                Store32(Data + m, Pattern.Replacement);
                Rule.Replaced(m);
                Next = m + 4;
            }
        }
    }

    // Every offset from `first` to `last` matches (and is held, under narrowing): replaces at
    // `first` and every fourth offset after it, since none can match the bytes just written.
    void FillRun(std::size_t first, std::size_t last) {
        Rule.FillingRun();
        std::size_t q = first;
        for (; q <= last; q += 4)
            Store32(Data + q, Pattern.Replacement);
        Rule.ReplacedEveryFourth(first, q);
        Found = true;
        Next = q;
    }

    // The plain loop, for what is left at the end.
    void FinishFrom(std::size_t from) {
        for (std::size_t i = std::max(from, Next); i + 4 <= Size; i = std::max(i + 1, Next)) {
            if (Load32(Data + i) == Pattern.Value && Rule.Allows(i))
                ReplaceAt(i);
        }
    }

    // Handles one block of `Width` offsets from p, given which of them match now and, under
    // narrowing, at which every older save holds its amount. Older saves do not change, so
    // a match they do not hold is turned down without being looked at again.
    template <std::size_t Width>
    void Block(std::size_t p, std::uint64_t matches, std::uint64_t held = ~std::uint64_t{0}) {
        static_assert(Width <= 64);
        constexpr std::uint64_t whole =
            Width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << Width) - 1;
        auto unjudged = [&]() -> std::uint64_t {
            std::size_t skip = Next > p ? Next - p : 0;
            return skip >= Width ? 0 : (whole << skip) & whole;
        };
        matches &= unjudged();
        if constexpr (TRule::Narrows) {
            if (matches)
                Rule.Met();
            matches &= held;
        }
        // A run of the amount's one byte: replacements fall every four bytes from the first
        // unjudged offset.
        if (Pattern.Uniform && !Pattern.FollowPossible && matches != 0 && matches == unjudged()) {
            FillRun(std::max(p, Next), p + Width - 1);
            return;
        }
        while (matches) {
            ReplaceAt(p + static_cast<std::size_t>(std::countr_zero(matches)));
            matches &= unjudged();
        }
    }
};

} // namespace moneypatch::pass
