// Saves on file systems that share blocks between files (XFS and btrfs, loop-mounted): the new
// file and a backup share the original's blocks, and only the changed blocks are written, yet
// each holds exactly its own bytes. Mounting needs root: without it, or without loop devices
// or the file system's tools, the cases are skipped with the reason.
#include "Backup.h"
#include "FileImage.h"
#include "FileImagePosixFixture.h"
#include "FileIoPosix.h"
#include "PatchMoney.h"
#include "SharedBlocksPosix.h"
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
    WriteBackup(path, path + ".bak", image.Bytes(), image.Loaded());
    ASSERT_TRUE(PatchMoney(image.Bytes(), 500));
    image.SaveToFile(path);

    EXPECT_EQ(ReadBytes(path + ".bak"), original);
    EXPECT_EQ(ReadBytes(path), Bytes(image.Bytes().begin(), image.Bytes().end()));
    EXPECT_LT(UsedBytes(), before + Slack) << "the save and its backup took room of their own";
}

// The clone is made to hold exactly the bytes wanted, whatever the file it was cloned from
// held, shorter, longer or different anywhere.
struct TCloneCase {
    const char* Name;
    std::size_t SourceSize;
    std::size_t WantedSize;
};

const TCloneCase CloneCases[] = {
    {"SameSize", 3 << 20, 3 << 20},
    {"Shorter", 3 << 20, (2 << 20) + 5},
    {"Longer", (1 << 20) + 3, (3 << 20) + 7},
    {"FromNothing", 0, 10000},
    {"ToNothing", 10000, 0},
};

TEST_P(SharingVolume, ACloneHoldsExactlyTheBytesWanted) {
    for (const TCloneCase& clone : CloneCases) {
        SCOPED_TRACE(clone.Name);
        Bytes source = PatternBytes(clone.SourceSize);
        Bytes wanted = PatternBytes(clone.WantedSize);
        // Differences in the first block, within a block, across a block's edge, in the last.
        for (const std::size_t at : {std::size_t{0}, std::size_t{5000}, std::size_t{8190},
                                     clone.WantedSize / 2, clone.WantedSize - 1}) {
            if (at < wanted.size())
                wanted[at] ^= 0xA5;
        }
        WriteBytes(Where + "/source.dat", source);
        TUniqueFd from(::open((Where + "/source.dat").c_str(), O_RDONLY));
        TUniqueFd to(::open((Where + "/clone.dat").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
        ASSERT_TRUE(WriteSharingBlocks(to.Get(), from.Get(), wanted));
        EXPECT_EQ(ReadBytes(Where + "/clone.dat"), wanted);
        EXPECT_EQ(ReadBytes(Where + "/source.dat"), source);
    }
}

// A source last changed well before the save, as a game's save usually is, is compared in
// memory instead of the clone: the clone still holds exactly the bytes wanted, also where
// another program writes the source while it is being compared, even one that then puts the
// file's modification time back, so that only its change time tells.
TEST_P(SharingVolume, ACloneOfAnOldSourceHoldsExactlyTheBytesWanted) {
    const Bytes source = PatternBytes(3 << 20);
    Bytes wanted = source;
    for (const std::size_t at : {std::size_t{0}, std::size_t{8190}, wanted.size() - 1})
        wanted[at] ^= 0xA5;
    for (const char* name : {"kept.dat", "rewritten.dat", "rewritten-old-time.dat"})
        WriteBytes(Where + "/" + name, source);
    // Older than any change the times could fail to tell from the save's own moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(2300));

    const auto cloneOf = [&](const std::string& name,
                             const std::function<void(int fd)>& meanwhile) {
        TUniqueFd from(::open((Where + "/" + name).c_str(), O_RDWR));
        TUniqueFd to(::open((Where + "/clone.dat").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
        bool done = false;
        EXPECT_TRUE(WriteSharingBlocks(to.Get(), from.Get(), wanted, [&] {
            if (meanwhile && !std::exchange(done, true))
                meanwhile(from.Get());
        }));
        return ReadBytes(Where + "/clone.dat");
    };
    EXPECT_EQ(cloneOf("kept.dat", {}), wanted);
    // After the first piece the source holds the very bytes wanted, while the clone holds the
    // old ones: compared with the source alone, the clone's later pieces would stay old.
    const auto rewrite = [&](bool timeSetBack) {
        return [&, timeSetBack](int fd) {
            struct stat before {};
            ASSERT_EQ(fstat(fd, &before), 0);
            ASSERT_TRUE(WriteFullyAt(fd, wanted, 0));
            if (timeSetBack) {
                const timespec times[2] = {before.st_atim, before.st_mtim};
                ASSERT_EQ(futimens(fd, times), 0);
            }
        };
    };
    EXPECT_EQ(cloneOf("rewritten.dat", rewrite(false)), wanted);
    EXPECT_EQ(cloneOf("rewritten-old-time.dat", rewrite(true)), wanted);
}

// Where blocks cannot be shared, nothing is written and the caller writes the bytes itself.
TEST_F(FileImagePosixTest, WithoutSharedBlocksNothingIsWritten) {
    const std::string source = SaveWith500();
    TUniqueFd from(::open(source.c_str(), O_RDONLY));
    TUniqueFd to(::open(Folder.File("clone.dat").c_str(), O_RDWR | O_CREAT, 0600));
    const Bytes wanted = {1, 2, 3};
    if (WriteSharingBlocks(to.Get(), from.Get(), wanted)) {
        EXPECT_EQ(ReadBytes(Folder.File("clone.dat")), wanted);
        GTEST_SKIP() << "the tests' own folder shares blocks";
    }
    EXPECT_EQ(ReadBytes(Folder.File("clone.dat")), Bytes{});
}

} // namespace
