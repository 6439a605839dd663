// Loading and saving on Windows: other programs' handles and the read-only attribute.
#include "Errors.h"
#include "FileImage.h"
#include "PatchMoney.h"
#include "RaisedMessage.h"
#include "TempFolder.h"
#include "UniqueHandle.h"
#include "WideText.h"

#include <gtest/gtest.h>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

// Each test gets a fresh fixture, so handles, attributes and leftover files in one folder do not
// reach another test.
class FileImageWindowsTest : public ::testing::Test {
protected:
    std::string SaveWith500() {
        const std::string path = Folder.File("slot.sav");
        WriteBytes(path, Original);
        return path;
    }
    // Windows checks both ways: `access` must be allowed by the handles already open, and `share`
    // limits what later opens may ask for while this handle lives. OPEN_EXISTING keeps a wrong
    // path from creating a file.
    UniqueHandle OpenElsewhere(const std::string& path, DWORD access, DWORD share) {
        return UniqueHandle(CreateFileW(WideFromUtf8(path).c_str(), access, share, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    }

    // 500 is 0x01F4, stored low byte first as F4 01 00 00. The trailing 9 lies outside the amount
    // and shows whether a patch touches its neighbour.
    const Bytes Original{0xF4, 0x01, 0, 0, 9};
    TempFolder Folder;
};

TEST_F(FileImageWindowsTest, AnotherProgramWritingKeepsUsOut) {
    const std::string path = SaveWith500();
    TFileImage image;
    // Loaded before the writer opens the file, because a load is refused from then on and the save
    // needs an image to write.
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchMoney(image, 500));

    // A writer that lets others read: we may not open it, since we deny writing.
    UniqueHandle writer = OpenElsewhere(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer);
    TFileImage other;
    EXPECT_EQ(RaisedMessage<EFOpenError>([&] { other.LoadFromFile(path); }),
              "Cannot open file " + path);
    EXPECT_EQ(RaisedMessage<EFCreateError>([&] { image.SaveToFile(path); }),
              "Cannot create file " + path);
    writer.Reset();

    EXPECT_EQ(ReadBytes(path), Original);
    // A refused save must leave no extra file beside the original.
    EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"slot.sav"});
}

TEST_F(FileImageWindowsTest, AReaderThatSharesReadingMayStayButBlocksTheSave) {
    const std::string path = SaveWith500();
    // Sharing only reading admits another reader but denies writing and deleting, so the load
    // succeeds and the save fails, even though the image was never patched.
    UniqueHandle reader = OpenElsewhere(path, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(reader);
    TFileImage image;
    image.LoadFromFile(path);
    EXPECT_EQ(RaisedMessage<EFCreateError>([&] { image.SaveToFile(path); }),
              "Cannot create file " + path);
    reader.Reset();
    EXPECT_EQ(ReadBytes(path), Original);
    EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"slot.sav"});
}

TEST_F(FileImageWindowsTest, ReadOnlyAttributeRefusesTheSave) {
    const std::string path = SaveWith500();
    ASSERT_TRUE(SetFileAttributesW(WideFromUtf8(path).c_str(), FILE_ATTRIBUTE_READONLY));
    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchMoney(image, 500));
    EXPECT_EQ(RaisedMessage<EFCreateError>([&] { image.SaveToFile(path); }),
              "Cannot create file " + path);
    // Windows may refuse to delete a read-only file, so the attribute comes off before the test
    // ends.
    SetFileAttributesW(WideFromUtf8(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadBytes(path), Original);
    EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"slot.sav"});
}

// A file newly created in the old one's place would not have these attributes by itself, so the
// save has to carry them over.
TEST_F(FileImageWindowsTest, HiddenSaveStaysHidden) {
    const std::string path = SaveWith500();
    const std::wstring wide = WideFromUtf8(path);
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchMoney(image, 500));
    image.SaveToFile(path);
    // The replacement 99999999 is 0x05F5E0FF, stored as FF E0 F5 05; the 9 after it is unchanged.
    EXPECT_EQ(ReadBytes(path), (Bytes{0xFF, 0xE0, 0xF5, 0x05, 9}));
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(FileImageWindowsTest, NameOutsideTheAnsiCodePageWorks) {
    // Greek, Cyrillic and CJK: no single ANSI code page holds them all.
    const std::string path = Folder.File("\xCE\xB1\xCE\xB2 \xD0\xB6 \xE5\xAD\x98\xE6\xA1\xA3.sav");
    WriteBytes(path, Original);
    TFileImage image;
    image.LoadFromFile(path);
    EXPECT_TRUE(PatchMoney(image, 500));
    image.SaveToFile(path);
    EXPECT_EQ(ReadBytes(path), (Bytes{0xFF, 0xE0, 0xF5, 0x05, 9}));
}

// Windows opens NUL successfully, so a failed open cannot be what refuses it; the load has to tell
// a device from a file.
TEST_F(FileImageWindowsTest, DevicesAreNotFiles) {
    TFileImage image;
    EXPECT_EQ(RaisedMessage<EFOpenError>([&] { image.LoadFromFile("NUL"); }),
              "Cannot open file NUL");
}

} // namespace
