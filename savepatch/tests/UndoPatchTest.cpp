// What an undo keeps of a pass: its offsets up to a bound, and nothing to undo past it or
// where no byte changed.
#include "UndoPatch.h"
#include "FileImage.h"
#include "PatchFileImage.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

// A save of `places` copies of 0, patched over 0 with offsets kept up to `most`; then saved.
std::optional<TPatchRecord> PatchedZeros(TempFolder& folder, std::size_t places, std::size_t most,
                                         std::int32_t amount = 0) {
    const std::string path = folder.File("zeros.sav");
    WriteBytes(path, Bytes(places * 4, 0));
    TFileImage image;
    image.LoadFromFile(path);
    TUndoOffsets offsets(most);
    const TOffsetBatches keep = offsets.Taker();
    PatchImage(image, amount, {}, [&](std::span<const std::uint32_t> batch) {
        keep(batch);
        return true;
    });
    image.SaveToFile(path);
    return RecordPatch(path, image, amount, std::move(offsets));
}

TEST(UndoRecord, KeepsTheOffsetsUpToItsBoundAndNoneBeyond) {
    TempFolder folder;
    const auto kept = PatchedZeros(folder, 1000, 1000);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Offsets.size(), 1000u);
    EXPECT_EQ(kept->Offsets.back(), 999u * 4);
    EXPECT_EQ(UndoPatch(*kept), 1000u);
    EXPECT_EQ(ReadBytes(folder.File("zeros.sav")), Bytes(4000, 0));

    EXPECT_FALSE(PatchedZeros(folder, 1001, 1000)) << "one place too many: no undo at all";
    EXPECT_FALSE(PatchedZeros(folder, 10, 1000, 1)) << "nothing replaced";
}

} // namespace
