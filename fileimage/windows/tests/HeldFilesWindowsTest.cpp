// Other programs holding the save's files for a while, sharing reading and writing but not
// deletion, as real-time scanners, indexers and sync clients do: the save waits out a short
// hold and replaces the file whole, takes the other way after a long one, and leaves
// nothing of its own in the folder either way.
#include "Backup.h"
#include "Errors.h"
#include "FileImage.h"
#include "FileIoWindows.h"
#include "HeldFile.h"
#include "ImageBytes.h"
#include "PatchMoney.h"
#include "TempFolder.h"
#include "WideText.h"
#include "WindowsFiles.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

const Bytes Original{0xF4, 0x01, 0, 0, 9};
const Bytes Patched{0xFF, 0xE0, 0xF5, 0x05, 9};

// What is left in the folder once every late removal had its chance: no timing is asserted,
// the folder is only given time to become `expected`.
std::vector<std::string> EntriesOnceSettled(const TempFolder& folder,
                                            const std::vector<std::string>& expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<std::string> entries = folder.Entries();
    while (entries != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        entries = folder.Entries();
    }
    return entries;
}

// A sync client holding the save for a moment as the save begins: the hold is waited out, the
// save replaced whole, and nothing left beside it. (A hold on the new file as the replace
// begins is the replace's own case.)
TEST(HeldFiles, AHoldOnTheSaveIsWaitedOutAndNothingIsLeft) {
    TempFolder folder;
    const std::string path = folder.File("slot.sav");
    WriteBytes(path, Original);
    const TFileIdentity original = IdentityOf(path);
    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchImageBytes(image, 500));
    std::optional<THeldFile> hold;
    hold.emplace(WideFromUtf8(path), 800);
    ASSERT_TRUE(hold->Holding());
    image.SaveToFile(path);
    EXPECT_EQ(ReadBytes(path), Patched);
    EXPECT_FALSE(SameFile(IdentityOf(path), original));
    hold.reset();
    const std::vector<std::string> saveOnly{"slot.sav"};
    EXPECT_EQ(EntriesOnceSettled(folder, saveOnly), saveOnly);
}

// The backup takes an older backup's place the same way: a short hold on the older one is
// waited out, a longer one fails the backup and leaves the older one and nothing else.
TEST(HeldFiles, AnOlderBackupHeldForAMomentIsReplaced) {
    for (DWORD milliseconds : {DWORD{800}, DWORD{5'000}}) {
        SCOPED_TRACE(milliseconds);
        TempFolder folder;
        const std::string path = folder.File("slot.sav");
        WriteBytes(path, Original);
        WriteBytes(path + ".bak", Bytes{1});
        TFileImage image;
        image.LoadFromFile(path);
        bool failed = false;
        {
            THeldFile hold(WideFromUtf8(path + ".bak"), milliseconds);
            ASSERT_TRUE(hold.Holding());
            try {
                WriteBackup(path, path + ".bak", image);
            } catch (const EFCreateError&) {
                failed = true;
            }
        }
        EXPECT_EQ(failed, milliseconds > 2'000);
        EXPECT_EQ(ReadBytes(path + ".bak"), failed ? Bytes{1} : Original);
        const std::vector<std::string> saveAndBackup{"slot.sav", "slot.sav.bak"};
        EXPECT_EQ(EntriesOnceSettled(folder, saveAndBackup), saveAndBackup);
    }
}

} // namespace
