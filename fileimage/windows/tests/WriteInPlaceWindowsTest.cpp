// Writing into the original: which bytes are written, and that the file stays the same file.
#include "WriteInPlaceWindows.h"

#include "TempFolder.h"
#include "UniqueHandle.h"
#include "WideText.h"
#include "WindowsFiles.h"

#include <gtest/gtest.h>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

struct RangeCase {
    const char* What;
    Bytes File;
    Bytes Image;
    ByteRange Expected;
};

// XOR with a nonzero value changes a byte whatever it held. Each index must be inside `bytes`, and
// one listed twice would be restored.
Bytes With(Bytes bytes, std::initializer_list<std::size_t> changed) {
    for (std::size_t at : changed)
        bytes[at] ^= 0x5A;
    return bytes;
}

Bytes Joined(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

class WriteInPlaceTest : public ::testing::Test {
protected:
    // Share mode 0 makes the handle exclusive: while it is open, others cannot open the file to
    // read or write its data.
    UniqueHandle Open(const std::string& path, DWORD access) {
        return UniqueHandle(CreateFileW(WideFromUtf8(path).c_str(), access, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    TempFolder Folder;
};

TEST_F(WriteInPlaceTest, ChangedRangeSpansTheFirstToTheLastDifference) {
    const Bytes eight = PatternBytes(8);
    // Larger than the block the comparison reads at a time.
    const Bytes large = PatternBytes(200000);
    // Expected is offset, then length, counting both ends: differences at 2 and 6 give 6 - 2 + 1 =
    // 5 bytes from 2. Bytes past the old end count as changed, so ten against eight gives {8, 2}.
    // When the image is shorter, a difference at 1 makes the range run to the image's end, bytes 1
    // to 4, while a plain cut leaves it empty.
    const RangeCase cases[] = {
        {"nothing differs", eight, eight, {0, 0}},
        {"empty", {}, {}, {0, 0}},
        {"the first byte", eight, With(eight, {0}), {0, 1}},
        {"the last byte", eight, With(eight, {7}), {7, 1}},
        {"two apart", eight, With(eight, {2, 6}), {2, 5}},
        {"the image is longer", eight, Joined(eight, {1, 2}), {8, 2}},
        {"the image is shorter", eight, Bytes(eight.begin(), eight.begin() + 5), {0, 0}},
        {"shorter, one byte differs",
         eight,
         With(Bytes(eight.begin(), eight.begin() + 5), {1}),
         {1, 4}},
        {"across a block boundary", large, With(large, {65535, 65536}), {65535, 2}},
        {"in two blocks", large, With(large, {10, 199999}), {10, 199990}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string path = Folder.File("slot.sav");
        WriteBytes(path, c.File);
        // Closed at the end of each round, so the next WriteBytes can open the same path.
        UniqueHandle file = Open(path, GENERIC_READ);
        ASSERT_TRUE(file);
        const ByteRange range = ChangedRange(file.Get(), c.Image);
        EXPECT_EQ(range.Offset, c.Expected.Offset);
        EXPECT_EQ(range.Length, c.Expected.Length);
    }
}

TEST_F(WriteInPlaceTest, TheFileHoldsTheImageAndStaysTheSameFile) {
    const Bytes original = PatternBytes(100000);
    // In turn: two bytes changed, nothing changed, cut to 1000 bytes, and grown by 10.
    const Bytes images[] = {With(original, {5, 70000}), original,
                            Bytes(original.begin(), original.begin() + 1000),
                            Joined(original, PatternBytes(10, 2))};
    for (const Bytes& image : images) {
        SCOPED_TRACE(image.size());
        const std::string path = Folder.File("slot.sav");
        WriteBytes(path, original);
        const FileIdentity before = IdentityOf(path);
        {
            // The inner scope closes this exclusive handle before ReadBytes opens the file.
            UniqueHandle file = Open(path, GENERIC_READ | GENERIC_WRITE);
            ASSERT_TRUE(file);
            WriteInPlace(file.Get(), image);
        }
        EXPECT_EQ(ReadBytes(path), image);
        // Equal contents alone would also pass if a new file had taken over the name; the volume
        // and index tell the two apart.
        EXPECT_TRUE(SameFile(IdentityOf(path), before));
        // No helper file may be left beside the save.
        EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"slot.sav"});
    }
}

} // namespace
