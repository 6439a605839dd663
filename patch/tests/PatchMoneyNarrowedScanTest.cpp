// The narrowed pass of every scan, listed and counted, against the plain loop asking the same
// condition at each match: same bytes, same offsets and count, same answer; and the read-only
// count of the same pass.
#include "PatchMoney.h"
#include "PatchMoneyScans.h"
#include "ReferencePatchMoney.h"
#include "ReferenceScanCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

struct TOlderCopy {
    Bytes Data;
    std::int32_t Amount;
};

// An older copy of `input`: where input holds `amount` (before any patch), the copy holds
// `oldAmount` with the chance `keepEighths` / 8, as if the money had been there. Then cut
// short or lengthened with hostile bytes to `size`.
TOlderCopy OlderFrom(const Bytes& input, std::int32_t amount, std::int32_t oldAmount,
                     unsigned keepEighths, std::size_t size, std::mt19937& random) {
    Bytes older = input;
    const Bytes now = StoredCopy(amount), then = StoredCopy(oldAmount);
    for (std::size_t i = 0; i + 4 <= input.size(); ++i) {
        if (std::equal(now.begin(), now.end(), input.begin() + static_cast<std::ptrdiff_t>(i)) &&
            random() % 8 < keepEighths)
            std::copy(then.begin(), then.end(), older.begin() + static_cast<std::ptrdiff_t>(i));
    }
    older.resize(size);
    for (std::size_t i = input.size(); i < size; ++i)
        older[i] = Hostile[random() % std::size(Hostile)];
    return {older, oldAmount};
}

// The older saves a case is tried with: none, one of each length, and two.
std::vector<std::vector<TOlderCopy>> OlderSetsFor(const Bytes& input, std::int32_t amount,
                                                  std::mt19937& random) {
    const std::size_t n = input.size();
    const std::size_t shorter = n ? random() % n : 0, longer = n + 1 + random() % 9;
    return {
        {},
        {OlderFrom(input, amount, amount, 8, n, random)},
        {OlderFrom(input, amount, 500, 4, n, random)},
        {OlderFrom(input, amount, 0, 6, shorter, random)},
        {OlderFrom(input, amount, -1, 7, longer, random)},
        {OlderFrom(input, amount, 1, 6, longer, random),
         OlderFrom(input, amount, amount, 6, n ? n - 1 : 0, random)},
    };
}

class NarrowedScan : public EveryScan {
protected:
    void ExpectSameAsReference(const Bytes& input, std::int32_t amount,
                               const std::vector<TOlderCopy>& olderCopies, const char* what,
                               std::int32_t value = ReplacementMoney) {
        std::vector<TOlderSave> olderSaves;
        for (const TOlderCopy& copy : olderCopies)
            olderSaves.push_back({copy.Data, copy.Amount});
        Bytes expected = input;
        const TPatchReport wanted =
            ReferencePatchMoneyNarrowed(expected, amount, olderSaves, value);
        // What the backup is decided on: whether anything will be replaced, asked beforehand.
        ASSERT_EQ(WouldReplace(input, amount, olderSaves), wanted.ReplacedCount != 0)
            << what << ", amount " << amount << ", size " << input.size() << ", older saves "
            << olderSaves.size();
        // What a run is looked at with before anything is changed: the count, read-only, and
        // cut short where asked.
        ASSERT_EQ(CountReplacements(input, amount, olderSaves, value), wanted.ReplacedCount)
            << what << ", amount " << amount << ", value " << value << ", size " << input.size()
            << ", older saves " << olderSaves.size() << ", counted read-only";
        for (std::size_t most : {std::size_t{1}, std::size_t{17}})
            ASSERT_EQ(CountReplacements(input, amount, olderSaves, value, most),
                      std::min(wanted.ReplacedCount, most))
                << what << ", amount " << amount << ", counted up to " << most;
        // Listed and counted, the same pass: the same bytes and count, the list only if asked.
        for (TOffsets offsets : {TOffsets::Listed, TOffsets::Counted}) {
            Bytes actual = input;
            const TPatchReport got =
                PatchMoneyNarrowedWith(GetParam(), actual, amount, olderSaves, offsets, value);
            const auto where = [&] {
                return ::testing::Message()
                       << what << ", amount " << amount << ", value " << value << ", size "
                       << input.size() << ", older saves " << olderSaves.size()
                       << (offsets == TOffsets::Listed ? ", listed" : ", counted");
            };
            ASSERT_EQ(got.AmountPresent, wanted.AmountPresent) << where();
            ASSERT_EQ(got.ReplacedCount, wanted.ReplacedCount) << where();
            if (offsets == TOffsets::Listed)
                ASSERT_EQ(got.ReplacedOffsets, wanted.ReplacedOffsets) << where();
            else
                ASSERT_TRUE(got.ReplacedOffsets.empty()) << where();
            ASSERT_EQ(actual, expected) << where();
        }
        // Handed over as they are found: the same offsets, in batches, none kept.
        Bytes actual = input;
        std::vector<std::uint32_t> handed;
        std::size_t largestBatch = 0;
        const TOffsetBatches handOver = [&](std::span<const std::uint32_t> batch) {
            EXPECT_FALSE(batch.empty());
            largestBatch = std::max(largestBatch, batch.size());
            handed.insert(handed.end(), batch.begin(), batch.end());
        };
        const TPatchReport got = PatchMoneyNarrowedWith(GetParam(), actual, amount, olderSaves,
                                                        TOffsets::Counted, value, &handOver);
        ASSERT_EQ(handed, wanted.ReplacedOffsets) << what << ", handed over";
        ASSERT_TRUE(got.ReplacedOffsets.empty()) << what << ", handed over";
        ASSERT_LE(largestBatch, std::size_t{65536}) << what << ", handed over";
        ASSERT_EQ(got.ReplacedCount, wanted.ReplacedCount) << what << ", handed over";
        ASSERT_EQ(actual, expected) << what << ", handed over";
    }
    void ExpectSameWithEveryOlderSet(const Bytes& input, std::int32_t amount, const char* what,
                                     std::mt19937& random, std::int32_t value = ReplacementMoney) {
        for (const auto& olderCopies : OlderSetsFor(input, amount, random))
            ExpectSameAsReference(input, amount, olderCopies, what, value);
    }
};

TEST_P(NarrowedScan, MatchesThePlainLoopOnHostileBuffersOfEveryLength) {
    std::mt19937 random(43);
    for (std::int32_t amount : Amounts()) {
        for (std::size_t size = 0; size <= 300; ++size) {
            Bytes input(size);
            for (auto& b : input)
                b = Hostile[random() % std::size(Hostile)];
            ExpectSameWithEveryOlderSet(input, amount, "hostile", random);
        }
    }
}

TEST_P(NarrowedScan, MatchesThePlainLoopOnCopiesAtEveryAlignment) {
    std::mt19937 random(44);
    for (std::int32_t amount : Amounts()) {
        const Bytes copy = StoredCopy(amount);
        for (std::size_t at = 0; at + 8 <= 200; at += 3) {
            Bytes input(200, 0x77);
            for (std::size_t step : {0u, 3u, 4u})
                std::copy(copy.begin(), copy.end(),
                          input.begin() + static_cast<std::ptrdiff_t>(at + step));
            ExpectSameWithEveryOlderSet(input, amount, "copies", random);
        }
    }
}

TEST_P(NarrowedScan, MatchesThePlainLoopOnRunsOfOneByte) {
    // The run fill under narrowing: older saves that hold the run whole, with holes, or
    // only part of it.
    std::mt19937 random(45);
    for (std::uint8_t fill : Hostile) {
        const auto amount = static_cast<std::int32_t>(fill * 0x01010101u);
        for (std::size_t size : {3u, 4u, 67u, 68u, 131u, 1000u, 4099u}) {
            const Bytes input(size, fill);
            Bytes holed = input;
            for (std::size_t k = 0; k < size / 50; ++k)
                holed[random() % size] = 0x42;
            const std::vector<std::vector<TOlderCopy>> sets{
                {{input, amount}},
                {{holed, amount}},
                {{Bytes(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(size / 2)),
                  amount}},
                {{input, amount}, {holed, amount}},
            };
            for (const auto& olderCopies : sets)
                ExpectSameAsReference(input, amount, olderCopies, "run");
            for (std::int32_t other : Amounts())
                ExpectSameWithEveryOlderSet(input, other, "run, other amount", random);
        }
    }
}

TEST_P(NarrowedScan, ChosenValueMatchesThePlainLoop) {
    std::mt19937 random(47);
    for (std::int32_t amount : Amounts()) {
        const Bytes copy = StoredCopy(amount);
        for (std::int32_t value : ChosenValuesFor(amount)) {
            for (std::size_t size = 0; size <= 200; size += 1 + size / 8) {
                Bytes input(size);
                for (auto& b : input)
                    b = Hostile[random() % std::size(Hostile)];
                // Copies of the amount, overlapping and side by side, for the value to hit.
                for (std::size_t at = 0; at + 8 <= size; at += 9 + random() % 40)
                    for (std::size_t step : {0u, 3u, 4u})
                        std::copy(copy.begin(), copy.end(),
                                  input.begin() + static_cast<std::ptrdiff_t>(at + step));
                ExpectSameWithEveryOlderSet(input, amount, "chosen value", random, value);
            }
        }
    }
}

TEST_P(NarrowedScan, MatchesThePlainLoopOnALargeRandomBuffer) {
    std::mt19937 random(8);
    Bytes input(1 << 20);
    for (auto& b : input)
        b = static_cast<std::uint8_t>(random());
    for (int k = 0; k < 1000; ++k) {
        std::size_t at = random() % (input.size() - 4);
        input[at] = 0xF4, input[at + 1] = 0x01, input[at + 2] = 0, input[at + 3] = 0;
    }
    ExpectSameWithEveryOlderSet(input, 500, "random", random);
}

// A quarter of a million places, as a save of zeros has: handed over in several batches.
TEST_P(NarrowedScan, MatchesThePlainLoopOnABufferOfTheAmountOnly) {
    ExpectSameAsReference(Bytes(1 << 20, 0), 0, {}, "zeros");
}

INSTANTIATE_TEST_SUITE_P(Scans, NarrowedScan,
                         ::testing::Values(TScan::Scalar, TScan::Sse2, TScan::Avx2), ScanName);

} // namespace
