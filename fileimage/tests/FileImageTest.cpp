// Loading and saving through real files; behaviour shared by every platform.
#include "FileImage.h"

#include "Errors.h"
#include "ImageBytes.h"
#include "PatchMoney.h"
#include "RaisedMessage.h"
#include "TempFolder.h"

#include <chrono>
#include <gtest/gtest.h>

using namespace moneypatch;
using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

// Drives TFileImage against real files: each test writes known bytes, loads them, perhaps changes
// them through the image, saves, and then reads the file back independently of the image.
// PatchImageBytes makes the changes from an amount to look for, while one test calls Change
// directly. Refusals are checked by exception type and exact message, and then by what is left on
// disk. The fixture holds only the folder, so tests share no files, but rounds of a loop inside
// one test reuse the same names.
class FileImageTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each one starts with its own folder
    // member.
    TempFolder Folder;
};

TEST_F(FileImageTest, RoundTripKeepsEveryByte) {
    // Covers an empty file, sizes just below and at the four bytes of an amount, and 1 MiB both
    // exactly and with 7 bytes over.
    for (std::size_t size : {0u, 1u, 3u, 4u, 4096u, 1u << 20, (1u << 20) + 7}) {
        const std::string path = Folder.File("save.dat");
        const Bytes original = PatternBytes(size, static_cast<std::uint32_t>(size));
        WriteBytes(path, original);

        TFileImage image;
        image.LoadFromFile(path);
        ASSERT_EQ(image.Size(), static_cast<std::int32_t>(size));
        EXPECT_EQ(ImageBytes(image), original);
        image.SaveToFile(path);

        EXPECT_EQ(ReadBytes(path), original) << size;
        // The exact list of entries also shows that the save left no helper file beside the
        // target.
        EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"save.dat"});
    }
}

TEST_F(FileImageTest, SavesThePatchedBytes) {
    const std::string path = Folder.File("save.dat");
    // The amount sits at offset 1, so it is found unaligned: 500 is 0x01F4, stored low byte first
    // as F4 01 00 00. The 0 before it and the 9 after it must survive.
    WriteBytes(path, {0, 0xF4, 0x01, 0, 0, 9});
    TFileImage image;
    image.LoadFromFile(path);
    EXPECT_TRUE(PatchImageBytes(image, 500));
    image.SaveToFile(path);
    // FF E0 F5 05 read low byte first is 99,999,999, the value put in place of 500.
    EXPECT_EQ(ReadBytes(path), (Bytes{0, 0xFF, 0xE0, 0xF5, 0x05, 9}));
}

// A save large enough to be copied by the file system, with a few changed places and with a
// change in every kilobyte (then streamed through the buffer instead): the saved file holds
// exactly the image either way.
TEST_F(FileImageTest, SavesALargeImageWithFewOrManyChanges) {
    // Over 5 MiB, a step of 1 MiB gives 5 changes, at 7, 1048583 and so on; a step of 1000 gives
    // 5243.
    for (const std::size_t every : {std::size_t{1} << 20, std::size_t{1000}}) {
        SCOPED_TRACE(every);
        const std::string path = Folder.File("large.dat");
        Bytes bytes = PatternBytes(std::size_t{5} << 20, 3);
        WriteBytes(path, bytes);
        TFileImage image;
        image.LoadFromFile(path);
        // The bound keeps all four bytes inside the file, so neither the image nor the expected
        // copy is written past its end.
        for (std::size_t at = 7; at + 4 <= bytes.size(); at += every) {
            const Bytes changed{0xFF, 0xE0, 0xF5, 0x05};
            image.Change(static_cast<std::int64_t>(at), changed);
            std::copy(changed.begin(), changed.end(),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at));
        }
        image.SaveToFile(path);
        EXPECT_EQ(ReadBytes(path), bytes);
        // After the save the image must still read as the changed content, not as what was loaded.
        EXPECT_EQ(ImageBytes(image), bytes);
    }
}

TEST_F(FileImageTest, ASecondLoadReplacesTheFirst) {
    // The first file is the longer one, so any of its 100 bytes left over after the second load
    // would show.
    WriteBytes(Folder.File("a"), PatternBytes(100));
    WriteBytes(Folder.File("b"), {1, 2});
    TFileImage image;
    image.LoadFromFile(Folder.File("a"));
    image.LoadFromFile(Folder.File("b"));
    EXPECT_EQ(ImageBytes(image), (Bytes{1, 2}));
}

// Two runs that both load before either saves: the second save must not undo the first while
// reporting success. Through a new file (one name) and into the file itself (a second name).
TEST_F(FileImageTest, ASaveOverAFileChangedSinceTheLoadIsRefused) {
    for (const bool secondName : {false, true}) {
        SCOPED_TRACE(secondName ? "written into the file" : "replaced through a new file");
        const std::string path = Folder.File("save.dat");
        const std::string other = Folder.File("second-name.dat");
        fs::remove(other);
        // Holds 500 at offset 0 and 700 at offset 5. Each image patches a different one, so the
        // second still has the old F4 01 00 00 at the front and its save would bring 500 back.
        WriteBytes(path, {0xF4, 0x01, 0, 0, 9, 0xBC, 0x02, 0, 0});
        if (secondName)
            fs::create_hard_link(PathFromUtf8(path), PathFromUtf8(other));
        // An older file, so that the first save's write changes its time in any clock tick.
        fs::last_write_time(PathFromUtf8(path),
                            fs::last_write_time(PathFromUtf8(path)) - std::chrono::hours(1));

        TFileImage first;
        TFileImage second;
        first.LoadFromFile(path);
        second.LoadFromFile(path);
        ASSERT_TRUE(PatchImageBytes(first, 500));
        ASSERT_TRUE(PatchImageBytes(second, 700));
        first.SaveToFile(path);
        const Bytes saved = ReadBytes(path);
        EXPECT_EQ(saved, (Bytes{0xFF, 0xE0, 0xF5, 0x05, 9, 0xBC, 0x02, 0, 0}));

        EXPECT_EQ(RaisedMessage<EFCreateError>([&] { second.SaveToFile(path); }),
                  "Cannot create file " + path);
        EXPECT_EQ(ReadBytes(path), saved);
        // The image that made the file what it is may save it again.
        first.SaveToFile(path);
        EXPECT_EQ(ReadBytes(path), saved);
    }
}

TEST_F(FileImageTest, MissingFileCannotBeOpened) {
    const std::string path = Folder.File("no such save.dat");
    TFileImage image;
    EXPECT_EQ(RaisedMessage<EFOpenError>([&] { image.LoadFromFile(path); }),
              "Cannot open file " + path);
    // A failed open must not create the file.
    EXPECT_TRUE(Folder.Entries().empty());
}

TEST_F(FileImageTest, FolderCannotBeOpenedOrReplaced) {
    const std::string path = Folder.File("saves");
    fs::create_directory(PathFromUtf8(path));
    TFileImage image;
    EXPECT_EQ(RaisedMessage<EFOpenError>([&] { image.LoadFromFile(path); }),
              "Cannot open file " + path);
    // Nothing was loaded here, so the refusal comes from the target being a folder.
    EXPECT_EQ(RaisedMessage<EFCreateError>([&] { image.SaveToFile(path); }),
              "Cannot create file " + path);
    EXPECT_TRUE(fs::is_directory(PathFromUtf8(path)));
}

TEST_F(FileImageTest, ReadOnlyFileIsRefusedAndLeftAsItWas) {
    const std::string path = Folder.File("locked.sav");
    const Bytes original{0xF4, 0x01, 0, 0, 1, 2, 3};
    WriteBytes(path, original);
    // Only the write bits are taken away, so the load below can still read the file and the
    // refusal falls on the save.
    fs::permissions(PathFromUtf8(path),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchImageBytes(image, 500));
    EXPECT_EQ(RaisedMessage<EFCreateError>([&] { image.SaveToFile(path); }),
              "Cannot create file " + path);
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"locked.sav"});
}

TEST_F(FileImageTest, NamesWithSpacesAndNonAsciiWork) {
    // The name is spelled as UTF-8 bytes, with characters of two and three bytes. A hex escape
    // swallows any hex digit that follows it, so take care when editing the letters after one.
    const std::string path = Folder.File("Sp\xC3\xA4ter Spielstand \xE2\x82\xAC \xE5\xAD\x98.sav");
    WriteBytes(path, {0xF4, 0x01, 0, 0});
    TFileImage image;
    image.LoadFromFile(path);
    EXPECT_TRUE(PatchImageBytes(image, 500));
    image.SaveToFile(path);
    EXPECT_EQ(ReadBytes(path), (Bytes{0xFF, 0xE0, 0xF5, 0x05}));
    // A single entry shows the save reached the same name and did not create a second, differently
    // decoded one.
    EXPECT_EQ(Folder.Entries().size(), 1u);
}

TEST_F(FileImageTest, SavingToANewNameCreatesTheFile) {
    WriteBytes(Folder.File("from"), {5, 6, 7});
    TFileImage image;
    image.LoadFromFile(Folder.File("from"));
    image.SaveToFile(Folder.File("to"));
    EXPECT_EQ(ReadBytes(Folder.File("to")), (Bytes{5, 6, 7}));
    // Saving elsewhere leaves the loaded file in place.
    EXPECT_EQ(Folder.Entries(), (std::vector<std::string>{"from", "to"}));
}

} // namespace
