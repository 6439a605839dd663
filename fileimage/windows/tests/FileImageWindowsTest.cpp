// Loading and saving on Windows: other programs' handles, the read-only attribute, and what
// a save keeps of the file besides its bytes.
#include "Errors.h"
#include "FileImage.h"
#include "ImageBytes.h"
#include "PatchMoney.h"
#include "RaisedMessage.h"
#include "TempFolder.h"
#include "UniqueHandle.h"
#include "WideText.h"
#include "WindowsFiles.h"

#include <gtest/gtest.h>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

// Runs TFileImage on a five-byte save under conditions found on Windows, then compares what is
// left: the bytes, the attributes, the folder's entries or the file's identity. SaveWith500 writes
// the file, and a test then adds its handle, attribute, stream or link. Patch does load, patch and
// save in one go; tests that must act between those steps, or expect one to fail, spell them out.
// A changed identity means the save went through a new file, the same identity that it wrote into
// the original.
class FileImageWindowsTest : public ::testing::Test {
protected:
    std::string SaveWith500() {
        const std::string path = Folder.File("slot.sav");
        WriteBytes(path, Original);
        return path;
    }
    TUniqueHandle OpenElsewhere(const std::string& path, DWORD access, DWORD share) {
        return TUniqueHandle(CreateFileW(WideFromUtf8(path).c_str(), access, share, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    }

    // Loads the save, raises the money and saves it back, all through `path`.
    void Patch(const std::string& path) {
        TFileImage image;
        image.LoadFromFile(path);
        // A failed ASSERT leaves Patch alone, not the calling test, which goes on to its own
        // checks with the file unsaved.
        ASSERT_TRUE(PatchImageBytes(image, 500));
        image.SaveToFile(path);
    }

    // The first four bytes are 500 with the low byte first (0x01F4), the amount the tests pass to
    // PatchImageBytes. The 9 after them must come through a save unchanged.
    const Bytes Original{0xF4, 0x01, 0, 0, 9};
    const Bytes Patched{0xFF, 0xE0, 0xF5, 0x05, 9};
    TempFolder Folder;
};

// The attributes compared before and after a save. FILE_ATTRIBUTE_NORMAL is not among them: it
// stands for no other attribute being set, so under this mask it reads as 0.
constexpr DWORD Marks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

TEST_F(FileImageWindowsTest, AnotherProgramWritingKeepsUsOut) {
    const std::string path = SaveWith500();
    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchImageBytes(image, 500));

    // A writer that lets others read: we may not open it, since we deny writing.
    TUniqueHandle writer = OpenElsewhere(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer);
    // A second image for the load that must fail, so that the first still holds its patched bytes
    // for the save below.
    TFileImage other;
    EXPECT_EQ(RaisedMessage<EFOpenError>([&] { other.LoadFromFile(path); }),
              "Cannot open file " + path);
    EXPECT_EQ(RaisedMessage<EFCreateError>([&] { image.SaveToFile(path); }),
              "Cannot create file " + path);
    writer.Reset();

    EXPECT_EQ(ReadBytes(path), Original);
    // A refused save must also leave no temporary file behind, so the save's name has to be the
    // only entry.
    EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"slot.sav"});
}

TEST_F(FileImageWindowsTest, AReaderThatSharesReadingMayStayButBlocksTheSave) {
    const std::string path = SaveWith500();
    TUniqueHandle reader = OpenElsewhere(path, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(reader);
    TFileImage image;
    image.LoadFromFile(path);
    // Nothing was patched here, so the refusal comes from the reader's handle, which denies
    // writing, and not from any change in the bytes.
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
    ASSERT_TRUE(PatchImageBytes(image, 500));
    EXPECT_EQ(RaisedMessage<EFCreateError>([&] { image.SaveToFile(path); }),
              "Cannot create file " + path);
    // Windows does not delete a read-only file by a plain DeleteFileW, so the attribute goes
    // before the folder is cleaned up.
    SetFileAttributesW(WideFromUtf8(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadBytes(path), Original);
    EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"slot.sav"});
}

TEST_F(FileImageWindowsTest, HiddenSaveStaysHidden) {
    const std::string path = SaveWith500();
    const std::wstring wide = WideFromUtf8(path);
    // CreateFileW with CREATE_ALWAYS and plain attributes is denied on a hidden file, so a save
    // that simply created the file anew would fail here.
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchImageBytes(image, 500));
    image.SaveToFile(path);
    EXPECT_EQ(ReadBytes(path), Patched);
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
    EXPECT_TRUE(PatchImageBytes(image, 500));
    image.SaveToFile(path);
    EXPECT_EQ(ReadBytes(path), (Bytes{0xFF, 0xE0, 0xF5, 0x05, 9}));
}

TEST_F(FileImageWindowsTest, DevicesAreNotFiles) {
    TFileImage image;
    // CreateFileW can open NUL, so the open succeeding is not enough: the load itself has to turn
    // a device down, with the same error as for a file it cannot open.
    EXPECT_EQ(RaisedMessage<EFOpenError>([&] { image.LoadFromFile("NUL"); }),
              "Cannot open file NUL");
}

// The replace itself need not carry the marks over (wine's does not); the save does.
TEST_F(FileImageWindowsTest, EveryMarkIsKeptThroughTheReplace) {
    // The DWORD braces give every element one type. The bare macros are not DWORDs as Marks is,
    // and the loop's list could not be deduced from a mix.
    for (DWORD marks : {DWORD{FILE_ATTRIBUTE_NORMAL}, DWORD{FILE_ATTRIBUTE_HIDDEN},
                        DWORD{FILE_ATTRIBUTE_SYSTEM}, DWORD{FILE_ATTRIBUTE_ARCHIVE}, Marks}) {
        SCOPED_TRACE(marks);
        const std::string path = SaveWith500();
        ASSERT_TRUE(SetFileAttributesW(WideFromUtf8(path).c_str(), marks));
        // Read back from the file rather than taken from `marks`, so the comparison is with what
        // the file system really stored.
        const DWORD before = AttributesOf(path) & Marks;
        const TFileIdentity original = IdentityOf(path);
        Patch(path);
        EXPECT_FALSE(SameFile(IdentityOf(path), original)) << "not saved through a new file";
        EXPECT_EQ(AttributesOf(path) & Marks, before);
        EXPECT_EQ(ReadBytes(path), Patched);
        EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"slot.sav"});
        // The next round writes the same slot.sav again, and a file still hidden or system could
        // refuse to be created over.
        SetFileAttributesW(WideFromUtf8(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST_F(FileImageWindowsTest, CreationTimeIsKept) {
    const std::string path = SaveWith500();
    const FILETIME longAgo{0x2A3B4C00, 0x01C0A000}; // in 2000
    const bool set = SetCreationTime(path, longAgo);
    FILETIME created = CreationTimeOf(path);
    // A successful set is not enough, since the time may not be stored: the test goes on only if
    // the same value reads back.
    if (!set || CompareFileTime(&longAgo, &created) != 0)
        GTEST_SKIP() << "this file system keeps no creation time of its own (wine on Linux)";
    const TFileIdentity original = IdentityOf(path);
    Patch(path);
    EXPECT_FALSE(SameFile(IdentityOf(path), original)) << "not saved through a new file";
    created = CreationTimeOf(path);
    EXPECT_EQ(CompareFileTime(&longAgo, &created), 0);
}

TEST_F(FileImageWindowsTest, NamedStreamIsKept) {
    wchar_t volume[MAX_PATH] = {};
    DWORD flags = 0;
    // The volume's root comes first because GetVolumeInformationW wants a root path. The order of
    // the conditions matters: `flags` is looked at only once both calls have succeeded.
    if (!GetVolumePathNameW(Folder.Path().c_str(), volume, MAX_PATH) ||
        !GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) ||
        !(flags & FILE_NAMED_STREAMS))
        GTEST_SKIP() << "the volume has no named streams (wine has none)";
    const std::string path = SaveWith500();
    const Bytes tag{7, 7, 7};
    // A colon after the file name addresses a named stream inside the same file. A new file has no
    // such stream, so the save must carry it over.
    WriteBytes(path + ":sync.tag", tag);
    Patch(path);
    EXPECT_EQ(ReadBytes(path), Patched);
    EXPECT_EQ(ReadBytes(path + ":sync.tag"), tag);
}

// Near MAX_PATH the temporary name must not push the path over; and a file name near the
// 255-character limit of one name must leave room for it too. Wine has no MAX_PATH limit,
// so there only the second case can catch a long temporary name.
TEST_F(FileImageWindowsTest, LongPathsSave) {
    // A path of 255 characters: folders of 40 characters, then the save.
    std::filesystem::path deep = Folder.Path();
    // Room is kept for one more folder with its separator (41), a last folder (41) and "\slot.sav"
    // (9). From a 60-character start the length goes 101, 142, 183 and stops, as 183 + 91 is over
    // 255.
    while (deep.native().size() + 41 + 41 + 9 <= 255)
        deep /= std::wstring(40, L'd');
    // The last folder takes up what is left: from 183 it gets 62 characters, which with its
    // separator makes 246, and "\slot.sav" brings that to 255. A folder path of 246 also stays
    // under CreateDirectoryW's own limit of 248.
    deep /= std::wstring(255 - deep.native().size() - 9 - 1, L'e');
    std::filesystem::create_directories(deep);
    const std::string nearMaxPath = Utf8(deep / L"slot.sav");
    ASSERT_EQ(nearMaxPath.size(), 255u);
    // A name of 250 characters, through the \\?\ form, which lifts MAX_PATH.
    std::filesystem::create_directory(Folder.Path() / L"long");
    const std::string longName = "\\\\?\\" + Folder.File("long\\" + std::string(246, 'n') + ".sav");

    for (const std::string& path : {nearMaxPath, longName}) {
        SCOPED_TRACE(path);
        WriteBytes(path, Original);
        const TFileIdentity original = IdentityOf(path);
        Patch(path);
        EXPECT_FALSE(SameFile(IdentityOf(path), original)) << "not saved through a new file";
        EXPECT_EQ(ReadBytes(path), Patched);
        const std::filesystem::path saved = PathFromUtf8(path);
        EXPECT_EQ(EntriesIn(saved.parent_path()), std::vector<std::string>{Utf8(saved.filename())});
    }
}

TEST_F(FileImageWindowsTest, SymbolicLinkIsFollowedAndStaysALink) {
    const std::string target = SaveWith500();
    const std::string link = Folder.File("link.sav");
    // Success alone is not believed. INVALID_FILE_ATTRIBUTES has every bit set and would pass the
    // reparse point test, so it is ruled out first.
    if (!CreateSymbolicLinkW(WideFromUtf8(link).c_str(), WideFromUtf8(target).c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
        AttributesOf(link) == INVALID_FILE_ATTRIBUTES ||
        !(AttributesOf(link) & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "no file symbolic links here (wine 8 reports success but makes none)";
    Patch(link);
    // A replace done on the link's own name would have put a plain file there and left the target
    // with the old bytes.
    EXPECT_TRUE(AttributesOf(link) & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(ReadBytes(target), Patched);
    EXPECT_EQ(Folder.Entries(), (std::vector<std::string>{"link.sav", "slot.sav"}));
}

// A replace would leave the other name on the old file: the save writes into it instead.
TEST_F(FileImageWindowsTest, SecondHardLinkSeesTheSave) {
    const std::string path = SaveWith500();
    const std::string other = Folder.File("backup copy.sav");
    ASSERT_TRUE(CreateHardLinkW(WideFromUtf8(other).c_str(), WideFromUtf8(path).c_str(), nullptr));
    const TFileIdentity original = IdentityOf(path);
    Patch(path);
    EXPECT_EQ(ReadBytes(path), Patched);
    EXPECT_EQ(ReadBytes(other), Patched);
    EXPECT_TRUE(SameFile(IdentityOf(path), original));
    EXPECT_EQ(IdentityOf(path).Links, 2u);
    EXPECT_EQ(Folder.Entries(), (std::vector<std::string>{"backup copy.sav", "slot.sav"}));
}

TEST_F(FileImageWindowsTest, FolderThatTakesNoNewFileStillSaves) {
    const std::string path = SaveWith500();
    const TFileIdentity original = IdentityOf(path);
    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchImageBytes(image, 500));
    // Made after the load and the patch, so only the save meets the refusal. As a local it goes
    // before the fixture's Folder does, which can then be removed.
    TFolderRefusingNewFiles refusing(Folder.Path());
    if (!refusing.Ready())
        GTEST_SKIP() << "no folder that refuses new files can be had here (needs wine, run as "
                        "root, on a file system with the immutable flag)";
    image.SaveToFile(path);
    EXPECT_EQ(ReadBytes(path), Patched);
    EXPECT_TRUE(SameFile(IdentityOf(path), original));
    EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"slot.sav"});
}

// Readers that let others write do not stand in the way: with deletion shared the save
// replaces the file, without it the save writes into it.
TEST_F(FileImageWindowsTest, AReaderThatLetsOthersWriteMayStay) {
    for (DWORD share : {DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
                        DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
        SCOPED_TRACE(share);
        const std::string path = SaveWith500();
        TUniqueHandle reader = OpenElsewhere(path, GENERIC_READ, share);
        ASSERT_TRUE(reader);
        Patch(path);
        // Closed before the folder is listed: a replaced file lives on until its last handle
        // closes.
        reader.Reset();
        EXPECT_EQ(ReadBytes(path), Patched);
        EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"slot.sav"});
    }
}

} // namespace
