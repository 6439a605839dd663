// Loading and saving on Linux: special files, files that change while read, and failing disks.
#include "Errors.h"
#include "FileImage.h"
#include "FileImagePosixFixture.h"
#include "PatchMoney.h"
#include "RaisedMessage.h"
#include "RecoverCutOffSave.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace moneypatch;
using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

TEST_F(FileImagePosixTest, FifoIsRefusedWithoutWaitingForAWriter) {
    const std::string path = Folder.File("pipe");
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    TFileImage image;
    EXPECT_EQ(RaisedMessage<EFOpenError>([&] { image.LoadFromFile(path); }),
              "Cannot open file " + path);
    EXPECT_EQ(RaisedMessage<EFCreateError>([&] { image.SaveToFile(path); }),
              "Cannot create file " + path);
}

TEST_F(FileImagePosixTest, DevicesAreNeverRead) {
    TFileImage image;
    for (const std::string path : {"/dev/zero", "/dev/null", "/dev/urandom"})
        EXPECT_EQ(RaisedMessage<EFOpenError>([&] { image.LoadFromFile(path); }),
                  "Cannot open file " + path);
}

TEST_F(FileImagePosixTest, FileThatReadsLongerThanItsSizeIsAReadError) {
    // Files under /proc report size 0 yet read back text: to us, a file that grew.
    TFileImage image;
    EXPECT_EQ(RaisedMessage<EReadError>([&] { image.LoadFromFile("/proc/self/status"); }),
              "Stream read error");
    EXPECT_EQ(image.Size(), 0);
}

TEST_F(FileImagePosixTest, FileThatReadsShorterThanItsSizeIsAReadError) {
    // Files under /sys report a size of a page yet read back a line: to us, a file that shrank.
    const std::string path = "/sys/kernel/mm/transparent_hugepage/enabled";
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || info.st_size <= 64)
        GTEST_SKIP() << path << " is missing or not of the expected kind here";
    TFileImage image;
    EXPECT_EQ(RaisedMessage<EReadError>([&] { image.LoadFromFile(path); }), "Stream read error");
    EXPECT_EQ(image.Size(), 0);
}

TEST_F(FileImagePosixTest, FileOverTheLimitIsRefusedBeforeReading) {
    const std::string path = Folder.File("huge.dat");
    for (off_t size : {off_t{2147483648}, off_t{5} << 30}) {
        int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        ASSERT_EQ(ftruncate(fd, size), 0)
            << "this file system cannot hold a sparse file that large";
        close(fd);
        TFileImage image;
        EXPECT_EQ(RaisedMessage<EFOpenError>([&] { image.LoadFromFile(path); }),
                  "Cannot open file " + path +
                      ": it is larger than 2147483647 bytes, the most a save can hold");
        EXPECT_EQ(fs::file_size(path), static_cast<std::uintmax_t>(size));
    }
}

TEST_F(FileImagePosixTest, FileSizeLimitDuringTheSaveIsAWriteError) {
    const std::string path = Folder.File("save.dat");
    const Bytes original = PatternBytes(256 * 1024);
    WriteBytes(path, original);
    TFileImage image;
    image.LoadFromFile(path);

    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message = RaisedMessage<EWriteError>([&] { image.SaveToFile(path); });
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(message, "Stream write error");
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"save.dat"});
}

// Saves `image` over `path` in a child whose file-size limit is `limit` bytes, and returns
// whether the save there raised "Stream write error".
bool SaveFailsUnderSizeLimit(const TFileImage& image, const std::string& path, rlim_t limit) {
    pid_t child = fork();
    if (child == 0) {
        struct rlimit small {};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &small);
        std::string message = RaisedMessage<EWriteError>([&] { image.SaveToFile(path); });
        _exit(message == "Stream write error" ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

TEST_F(FileImagePosixTest, WriteIntoTheFileThatFailsPartWayPutsTheOldBytesBack) {
    // A second name makes the save write into the file itself; the limit lets the first
    // change through and stops a later one, or the growth part way.
    constexpr std::size_t Size = 3 << 20;
    constexpr std::size_t Late = (2 << 20) + 7;
    Bytes original = PatternBytes(Size, 3);
    for (std::size_t at : {std::size_t{100}, Late})
        original[at] = 0xF4, original[at + 1] = 0x01, original[at + 2] = 0, original[at + 3] = 0;
    struct TCase {
        const char* What;
        Bytes Image;
        rlim_t Limit;
        // Whether the undo could not tell its put-back held, leaving the journal.
        bool JournalLeft;
    };
    Bytes patched = original;
    for (std::size_t at : {std::size_t{100}, Late})
        patched[at] = patched[at + 1] = patched[at + 2] = 0xFF, patched[at + 3] = 0x7F;
    Bytes longer = patched;
    longer.resize(Size + 5000, 9);
    const TCase cases[] = {
        {"a change past the limit", patched, 1 << 20, true},
        {"the image grows past the limit", longer, Size + 100, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string path = Folder.File("save.dat");
        const std::string other = Folder.File("second-name.dat");
        const std::string source = Folder.File("source.dat");
        WriteBytes(path, original);
        ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
        WriteBytes(source, c.Image);
        TFileImage image;
        image.LoadFromFile(source);
        fs::remove(source);

        EXPECT_TRUE(SaveFailsUnderSizeLimit(image, path, c.Limit));
        EXPECT_TRUE(ReadBytes(path) == original) << "the file is not as it was";
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_nlink, 2u);
        // Where the undo cannot tell the later run was never written (its write back fails
        // too), the journal stays for the next run, which finds the file as it was before.
        std::vector<std::string> entries{"save.dat", "second-name.dat"};
        if (c.JournalLeft)
            entries.insert(entries.begin() + 1, "save.dat.moneypatch-journal");
        EXPECT_EQ(Folder.Entries(), entries);
        const std::optional<TRecoveryNote> note = RecoverCutOffSave(path);
        EXPECT_EQ(note && note->PutBack, c.JournalLeft);
        EXPECT_TRUE(ReadBytes(path) == original) << "the file is not as it was";
        EXPECT_EQ(Folder.Entries(), (std::vector<std::string>{"save.dat", "second-name.dat"}));
        fs::remove(other);
    }
}

// A small tmpfs of our own, mounted when the test may mount.
class TSmallDisk {
public:
    explicit TSmallDisk(const std::string& where, const char* options = "size=1m") : Where(where) {
        fs::create_directory(where);
        Mounted = mount("tmpfs", where.c_str(), "tmpfs", 0, options) == 0;
    }
    ~TSmallDisk() {
        if (Mounted)
            umount2(Where.c_str(), MNT_DETACH);
    }
    bool Mounted = false;

private:
    std::string Where;
};

TEST_F(FileImagePosixTest, DiskFullDuringTheSaveIsAWriteErrorAndLosesNothing) {
    const std::string where = Folder.File("disk");
    TSmallDisk disk(where);
    if (!disk.Mounted)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): disk-full case not run";

    const std::string path = where + "/save.dat";
    Bytes original = PatternBytes(700 * 1024);
    original[0] = 0xF4, original[1] = 0x01, original[2] = 0, original[3] = 0;
    WriteBytes(path, original);
    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchImageBytes(image, 500));

    EXPECT_EQ(RaisedMessage<EWriteError>([&] { image.SaveToFile(path); }), "Stream write error");
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(EntriesIn(where), std::vector<std::string>{"save.dat"});
}

TEST_F(FileImagePosixTest, FolderWithNoRoomForTheTemporaryFileIsACreateError) {
    // A file system with no inode to spare: the save's new file cannot be made.
    const std::string where = Folder.File("full");
    TSmallDisk disk(where, "size=1m,nr_inodes=2");
    if (!disk.Mounted)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): no-room case not run";

    const std::string path = where + "/save.dat";
    const Bytes original{0xF4, 0x01, 0, 0, 7};
    WriteBytes(path, original);
    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchImageBytes(image, 500));

    EXPECT_EQ(RaisedMessage<EFCreateError>([&] { image.SaveToFile(path); }),
              "Cannot create file " + path);
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(EntriesIn(where), std::vector<std::string>{"save.dat"});
}

} // namespace
