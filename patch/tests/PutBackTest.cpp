// An undo puts back exactly the bytes a pass found, from its list of offsets and the amount
// alone: also where replacements overlap, hide matches or complete new ones.
#include "PutBack.h"
#include "PatchMoney.h"
#include "ReferenceScanCases.h"

#include <gtest/gtest.h>

#include <random>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

TEST(PutBack, GivesBackTheBytesEveryPassFound) {
    std::mt19937 random(20261217);
    for (const std::int32_t amount : Amounts()) {
        for (std::size_t size : {0, 1, 3, 4, 5, 7, 8, 9, 16, 33, 64, 257, 4099}) {
            for (int round = 0; round < 8; ++round) {
                // Hostile bytes with copies of the amount dropped in, some of them overlapping.
                Bytes found(size);
                for (std::uint8_t& byte : found)
                    byte = Hostile[random() % std::size(Hostile)];
                const Bytes copy = StoredCopy(amount);
                for (std::size_t at = 0; size >= 4 && at < size / 3; ++at) {
                    const std::size_t where = random() % (size - 3);
                    std::copy(copy.begin(), copy.end(), found.begin() + where);
                }
                Bytes bytes = found;
                const TPatchReport report = PatchMoneyNarrowed(bytes, amount, {});
                PutBackReplaced(bytes, report.ReplacedOffsets, amount);
                ASSERT_EQ(bytes, found) << "amount " << amount << ", size " << size << ", round "
                                        << round << ", " << report.ReplacedCount << " replaced";
            }
        }
    }
}

// A replacement that completes a match three bytes on: the second one's first byte was put
// there by the first, and what it held before is the first amount's last byte.
TEST(PutBack, AMatchCompletedByAReplacement) {
    const std::int32_t amount = 0x03020105; // stored 05 01 02 03, and 05 ends 99999999
    const Bytes found{0x05, 0x01, 0x02, 0x03, 0x01, 0x02, 0x03};
    Bytes bytes = found;
    const TPatchReport report = PatchMoneyNarrowed(bytes, amount, {});
    ASSERT_EQ(report.ReplacedOffsets, (std::vector<std::uint32_t>{0, 3}));
    ASSERT_EQ(bytes, (Bytes{0xFF, 0xE0, 0xF5, 0xFF, 0xE0, 0xF5, 0x05}));
    PutBackReplaced(bytes, report.ReplacedOffsets, amount);
    EXPECT_EQ(bytes, found);
}

} // namespace
