// Saves on file systems that share blocks between files (XFS and btrfs, loop-mounted): the new
// file and a backup share the original's blocks, and only the changed runs are written, yet
// each holds exactly its own bytes. Mounting needs root: without it, or without loop devices
// or the file system's tools, the cases are skipped with the reason.
#include "Backup.h"
#include "ContentHash.h"
#include "Errors.h"
#include "FileImage.h"
#include "FileImagePosixFixture.h"
#include "FileIoPosix.h"
#include "ImageContent.h"
#include "PatchMoney.h"
#include "UniqueFd.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <utility>

using namespace moneypatch;
using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

bool Succeeds(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

struct TSharingKind {
    const char* Name;
    const char* Make;
};

const TSharingKind SharingKinds[] = {{"Xfs", "mkfs.xfs -q -f -m reflink=1"},
                                     {"Btrfs", "mkfs.btrfs -q -f"}};

void PrintTo(const TSharingKind& kind, std::ostream* out) {
    *out << kind.Name;
}

class SharingVolume : public FileImagePosixTest,
                      public ::testing::WithParamInterface<TSharingKind> {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to mount a file system";
        const std::string image = Folder.File("volume.img");
        Where = Folder.File("mnt");
        fs::create_directory(PathFromUtf8(Where));
        if (!Succeeds("truncate -s 400M " + image) ||
            !Succeeds(std::string(GetParam().Make) + " " + image))
            GTEST_SKIP() << "cannot make the image (" << GetParam().Make << ")";
        Mounted = Succeeds("mount -o loop " + image + " " + Where);
        if (!Mounted)
            GTEST_SKIP() << "no loop device to mount the image on";
    }
    void TearDown() override {
        if (Mounted)
            umount2(Where.c_str(), MNT_DETACH);
    }

    // Bytes in use on the volume, once everything written is on disk.
    std::uint64_t UsedBytes() const {
        sync();
        struct statvfs info {};
        EXPECT_EQ(statvfs(Where.c_str(), &info), 0);
        return static_cast<std::uint64_t>(info.f_blocks - info.f_bfree) * info.f_frsize;
    }

    std::string Where;
    bool Mounted = false;
};

INSTANTIATE_TEST_SUITE_P(Sharing, SharingVolume, ::testing::ValuesIn(SharingKinds),
                         [](const auto& info) { return std::string(info.param.Name); });

constexpr std::size_t SaveSize = std::size_t{32} << 20;
// Room a file system may take for itself meanwhile (a new chunk, space kept for copies on
// write): well short of the 32 MiB a save of its own would take.
constexpr std::uint64_t Slack = SaveSize / 2;

// A 32 MiB save with the amount in three places: its backup and the patched save together take
// far less room than one more copy of it.
TEST_P(SharingVolume, TheSaveAndItsBackupShareTheOriginalsBlocks) {
    const std::string path = Where + "/slot1.sav";
    Bytes original = PatternBytes(SaveSize);
    for (const std::size_t at : {std::size_t{100}, SaveSize / 2 + 1, SaveSize - 4}) {
        original[at] = 0xF4, original[at + 1] = 0x01, original[at + 2] = 0, original[at + 3] = 0;
    }
    WriteBytes(path, original);
    const std::uint64_t before = UsedBytes();

    TFileImage image;
    image.LoadFromFile(path);
    WriteBackup(path, path + ".bak", image);
    ASSERT_TRUE(PatchImageBytes(image, 500));
    image.SaveToFile(path);

    EXPECT_EQ(ReadBytes(path + ".bak"), original);
    EXPECT_EQ(ReadBytes(path), ImageBytes(image));
    EXPECT_LT(UsedBytes(), before + Slack) << "the save and its backup took room of their own";
}

// A new file made from the original by the file system holds exactly the image: the original's
// bytes with the changed runs over them, for a save the size of a game's and one large enough
// to be cloned, shared or copied.
struct TCopyCase {
    const char* Name;
    std::size_t Size;
    bool MayShare;
};

const TCopyCase CopyCases[] = {
    {"Small", 100000, true},
    {"LargeShared", (5 << 20) + 3, true},
    {"LargeCopied", (5 << 20) + 3, false},
};

// The content of an image of `source`, loaded as `loaded`, with `changes` over it.
TImageContent ContentOf(const TOpenFile& source, const TLoadedFile& loaded,
                        const TChangedRuns& changes) {
    return {&source, &loaded, loaded.State.Size, &changes, "source.dat"};
}

// The file as a load found it: just now, when its times cannot vouch for it, or, with `later`,
// as if the load had begun seconds after its last change, when they can.
TLoadedFile LoadedAs(const TOpenFile& source, const Bytes& bytes, bool later) {
    constexpr std::int64_t Seconds = 5'000'000'000;
    return {"source.dat", *source.State(), ClockNow() + (later ? Seconds : 0),
            ContentHashOf(bytes)};
}

TEST_P(SharingVolume, ANewFileHoldsTheOriginalWithTheChanges) {
    for (const TCopyCase& copy : CopyCases) {
        SCOPED_TRACE(copy.Name);
        const Bytes source = PatternBytes(copy.Size);
        Bytes wanted = source;
        TChangedRuns changes;
        // In the first block, across a block's edge, a run of its own, the last byte.
        for (const std::size_t at :
             {std::size_t{0}, std::size_t{8190}, copy.Size / 2, copy.Size - 1}) {
            const std::uint8_t changed = wanted[at] ^ 0xA5;
            wanted[at] = changed;
            changes.Put(static_cast<std::int64_t>(at), {&changed, 1});
        }
        WriteBytes(Where + "/source.dat", source);
        TOpenFile from(TUniqueFd(::open((Where + "/source.dat").c_str(), O_RDONLY)));
        for (const bool later : {false, true}) {
            SCOPED_TRACE(later ? "trusted by its times" : "read back");
            TOpenFile to(
                TUniqueFd(::open((Where + "/copy.dat").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600)));
            const TLoadedFile loaded = LoadedAs(from, source, later);
            WriteContent(to, ContentOf(from, loaded, changes), copy.MayShare);
            EXPECT_EQ(ReadBytes(Where + "/copy.dat"), wanted);
            EXPECT_EQ(ReadBytes(Where + "/source.dat"), source);
        }
    }
}

// An original another program rewrote since it was loaded, even one that then put the file's
// modification time back: the copy is not the file loaded, and the save is refused.
TEST_P(SharingVolume, AnOriginalRewrittenSinceTheLoadIsNotCopied) {
    for (const TCopyCase& copy : CopyCases) {
        SCOPED_TRACE(copy.Name);
        const Bytes source = PatternBytes(copy.Size);
        WriteBytes(Where + "/source.dat", source);
        TOpenFile from(TUniqueFd(::open((Where + "/source.dat").c_str(), O_RDWR)));
        // Loaded as if well after its last change: only the change time tells of the rewrite.
        const TLoadedFile loaded = LoadedAs(from, source, true);
        struct stat before {};
        ASSERT_EQ(fstat(from.Get(), &before), 0);
        // The byte written until the change time shows it: a kernel that stamps times by its
        // tick may keep the old one for a write in the same tick.
        const std::uint8_t other = source[copy.Size / 3] ^ 1;
        struct stat after {};
        do {
            ASSERT_TRUE(WriteFullyAt(from.Get(), {&other, 1}, static_cast<off_t>(copy.Size / 3)));
            ASSERT_EQ(fstat(from.Get(), &after), 0);
        } while (after.st_ctim.tv_sec == before.st_ctim.tv_sec &&
                 after.st_ctim.tv_nsec == before.st_ctim.tv_nsec);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(futimens(from.Get(), times), 0);

        TOpenFile to(
            TUniqueFd(::open((Where + "/copy.dat").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600)));
        const TChangedRuns none;
        EXPECT_THROW(WriteContent(to, ContentOf(from, loaded, none), copy.MayShare), EFCreateError);
    }
}

} // namespace
