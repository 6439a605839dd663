// What other programs do to a save between its load and its save, and whether the save
// then goes ahead: a rewrite the times cannot show is refused, a change of metadata alone
// is not, and a save that is gone is not brought back. Each row both ways of writing.
#include "Errors.h"
#include "FileImage.h"
#include "PatchFileImage.h"
#include "RaisedMessage.h"
#include "TempFolder.h"
#include "UniqueHandle.h"
#include "WideText.h"
#include "WindowsFiles.h"

#include <functional>
#include <gtest/gtest.h>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

const Bytes Original{0xF4, 0x01, 0, 0, 9};
const Bytes Patched{0xFF, 0xE0, 0xF5, 0x05, 9};
const Bytes OtherSave{0xF4, 0x01, 0, 0, 7}; // another program's save: same size

FILETIME LastWriteTimeOf(const std::string& path) {
    UniqueHandle file(CreateFileW(WideFromUtf8(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    FILETIME written{};
    GetFileTime(file.Get(), nullptr, nullptr, &written);
    return written;
}

void SetLastWriteTime(const std::string& path, FILETIME time) {
    UniqueHandle file(CreateFileW(WideFromUtf8(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file && SetFileTime(file.Get(), nullptr, nullptr, &time));
}

struct Meanwhile {
    const char* What;
    std::function<void(const std::string& path)> Step;
    bool Saved; // else refused with "Cannot create file …"
    Bytes Left; // what the save's name holds afterwards; empty: nothing at all
};

TEST(ChangedSinceLoad, EachChangeBetweenLoadAndSave) {
    const Meanwhile rows[] = {
        {"nothing", [](const std::string&) {}, true, Patched},
        {"rewritten, same size, its last write time put back (the same tick)",
         [](const std::string& path) {
             const FILETIME written = LastWriteTimeOf(path);
             WriteBytes(path, OtherSave);
             SetLastWriteTime(path, written);
         },
         false, OtherSave},
        {"its attributes set again",
         [](const std::string& path) {
             const std::wstring wide = WideFromUtf8(path);
             ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN));
             ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_ARCHIVE));
         },
         true, Patched},
        {"deleted",
         [](const std::string& path) { ASSERT_TRUE(DeleteFileW(WideFromUtf8(path).c_str())); },
         false,
         {}},
        {"renamed away and another program's save put in its place",
         [](const std::string& path) {
             ASSERT_TRUE(
                 MoveFileExW(WideFromUtf8(path).c_str(), WideFromUtf8(path + ".old").c_str(), 0));
             WriteBytes(path, OtherSave);
             ASSERT_TRUE(DeleteFileW(WideFromUtf8(path + ".old").c_str()));
         },
         false, OtherSave},
    };
    for (bool secondLink : {false, true}) {
        for (const Meanwhile& row : rows) {
            SCOPED_TRACE(std::string(row.What) +
                         (secondLink ? ", written into the original" : ", through a new file"));
            TempFolder folder;
            const std::string path = folder.File("slot.sav");
            WriteBytes(path, Original);
            // A second name keeps the save in its file; it lives in a folder of its own, so
            // that the save's folder shows only what the save left.
            TempFolder other;
            if (secondLink) {
                ASSERT_TRUE(CreateHardLinkW(WideFromUtf8(other.File("link.sav")).c_str(),
                                            WideFromUtf8(path).c_str(), nullptr));
            }
            TFileImage image;
            image.LoadFromFile(path);
            ASSERT_TRUE(PatchMoney(image, 500));
            row.Step(path);
            if (row.Saved) {
                image.SaveToFile(path);
            } else {
                EXPECT_EQ(RaisedMessage<EFCreateError>([&] { image.SaveToFile(path); }),
                          "Cannot create file " + path);
            }
            if (row.Left.empty()) {
                EXPECT_EQ(folder.Entries(), std::vector<std::string>{});
            } else {
                EXPECT_EQ(ReadBytes(path), row.Left);
                EXPECT_EQ(folder.Entries(), std::vector<std::string>{"slot.sav"});
            }
        }
    }
}

// After a save the image knows the file as it wrote it: a second save of it goes ahead,
// a rewrite by another program in between is refused.
TEST(ChangedSinceLoad, ASaveKnowsTheFileItWrote) {
    for (bool rewritten : {false, true}) {
        SCOPED_TRACE(rewritten ? "rewritten between the saves" : "untouched between the saves");
        TempFolder folder;
        const std::string path = folder.File("slot.sav");
        WriteBytes(path, Original);
        TFileImage image;
        image.LoadFromFile(path);
        ASSERT_TRUE(PatchMoney(image, 500));
        image.SaveToFile(path);
        if (rewritten) {
            const FILETIME written = LastWriteTimeOf(path);
            WriteBytes(path, Bytes{0xFF, 0xE0, 0xF5, 0x05, 7});
            SetLastWriteTime(path, written);
            EXPECT_EQ(RaisedMessage<EFCreateError>([&] { image.SaveToFile(path); }),
                      "Cannot create file " + path);
        } else {
            image.SaveToFile(path);
            EXPECT_EQ(ReadBytes(path), Patched);
        }
    }
}

} // namespace
