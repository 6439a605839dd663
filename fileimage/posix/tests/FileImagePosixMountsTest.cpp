// Saves on file systems that behave unlike the one the tests run on: one that keeps whole
// seconds, an overlay's lower layer as containers use them; and inode flags carried over.
// Mounting needs root: without it, or without loop devices or overlay, the cases are skipped
// with the reason.
#include "Errors.h"
#include "FileImage.h"
#include "FileImagePosixFixture.h"
#include "PatchMoney.h"
#include "RaisedMessage.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace moneypatch;
using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

const Bytes Original = {0xF4, 0x01, 0, 0, 9, 9, 9, 9};
const Bytes Patched = {0xFF, 0xE0, 0xF5, 0x05, 9, 9, 9, 9};

bool Succeeds(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A folder with a file system mounted on it for the test's length.
class TMounted {
public:
    explicit TMounted(std::string folder) : Folder(std::move(folder)) {
        fs::create_directories(PathFromUtf8(Folder));
    }
    TMounted(const TMounted&) = delete;
    TMounted& operator=(const TMounted&) = delete;
    ~TMounted() {
        if (Active)
            umount2(Folder.c_str(), MNT_DETACH);
    }
    bool Mount(const std::string& how) { return Active = Succeeds("mount " + how + " " + Folder); }

    const std::string Folder;

private:
    bool Active = false;
};

time_t ModifiedSecond(const std::string& path, long* nanoseconds) {
    struct stat info {};
    stat(path.c_str(), &info);
    *nanoseconds = info.st_mtim.tv_nsec;
    return info.st_mtim.tv_sec;
}

// ext4 with 128-byte inodes keeps whole seconds: a rewrite in the second of the load leaves
// every time as it was, and only the bytes tell.
TEST_F(FileImagePosixTest, WholeSecondFileSystemRewriteInTheSameSecondIsRefused) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a file system";
    const std::string image = Folder.File("seconds.img");
    if (!Succeeds("truncate -s 16M " + image) || !Succeeds("mkfs.ext4 -q -F -I 128 " + image))
        GTEST_SKIP() << "mkfs.ext4 cannot make a file system here";
    TMounted mounted(Folder.File("seconds"));
    if (!mounted.Mount("-o loop " + image))
        GTEST_SKIP() << "no loop device to mount a file system image on";

    for (const bool intoTheFile : {false, true}) {
        SCOPED_TRACE(intoTheFile ? "written into the file" : "replaced through a new file");
        const std::string path = mounted.Folder + "/save.dat";
        const std::string other = mounted.Folder + "/second-name.dat";
        fs::remove(PathFromUtf8(path));
        fs::remove(PathFromUtf8(other));
        // Each round happens within one second, or is tried again.
        bool sameSecond = false;
        for (int round = 0; round < 20 && !sameSecond; ++round) {
            WriteBytes(path, Original);
            if (intoTheFile && !fs::exists(PathFromUtf8(other)))
                fs::create_hard_link(PathFromUtf8(path), PathFromUtf8(other));
            long written = 0, rewritten = 0;
            const time_t second = ModifiedSecond(path, &written);
            ASSERT_EQ(written, 0) << "the file system keeps more than whole seconds";

            TFileImage untouched;
            untouched.LoadFromFile(path);
            TFileImage raced;
            raced.LoadFromFile(path);
            WriteBytes(path, {0xF4, 0x01, 0, 0, 6, 6, 6, 6});
            if (ModifiedSecond(path, &rewritten) != second)
                continue;
            sameSecond = true;
            ASSERT_TRUE(PatchImageBytes(raced, 500));
            EXPECT_EQ(RaisedMessage<EFCreateError>([&] { raced.SaveToFile(path); }),
                      "Cannot create file " + path);
            EXPECT_EQ(ReadBytes(path), (Bytes{0xF4, 0x01, 0, 0, 6, 6, 6, 6}))
                << "the other program's save was undone";

            // The same second with nothing changed: read again, found the same, saved.
            WriteBytes(path, Original);
            TFileImage fresh;
            fresh.LoadFromFile(path);
            ASSERT_TRUE(PatchImageBytes(fresh, 500));
            EXPECT_NO_THROW(fresh.SaveToFile(path));
            EXPECT_EQ(ReadBytes(path), Patched);
        }
        EXPECT_TRUE(sameSecond) << "no round stayed within one second";
    }
}

// The save in an overlay's lower layer: opening it for writing copies it up, which changes
// its times but not its bytes.
TEST_F(FileImagePosixTest, SaveInAnOverlaysLowerLayerIsSavedTheFirstTime) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to mount an overlay";
    for (const char* layer : {"lower", "upper", "work"})
        fs::create_directory(PathFromUtf8(Folder.File(layer)));
    WriteBytes(Folder.File("lower/save.dat"), Original);
    TMounted merged(Folder.File("merged"));
    if (!merged.Mount("-t overlay overlay -o lowerdir=" + Folder.File("lower") +
                      ",upperdir=" + Folder.File("upper") + ",workdir=" + Folder.File("work")))
        GTEST_SKIP() << "overlay cannot be mounted here";

    const std::string path = merged.Folder + "/save.dat";
    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchImageBytes(image, 500));
    EXPECT_NO_THROW(image.SaveToFile(path));
    EXPECT_EQ(ReadBytes(path), Patched);
    EXPECT_EQ(ReadBytes(Folder.File("lower/save.dat")), Original) << "the lower layer changed";
}

int FlagsOf(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    int flags = -1;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        flags = -1;
    if (fd >= 0)
        close(fd);
    return flags;
}

bool SetFlags(const std::string& path, int flags) {
    const int fd = open(path.c_str(), O_RDONLY);
    const bool set = fd >= 0 && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        close(fd);
    return set;
}

// chattr +d (no dump) and +A (no access time) go with the file through a save.
TEST_F(FileImagePosixTest, InodeFlagsAreCarriedToTheNewFile) {
    const std::string path = SaveWith500();
    const int before = FlagsOf(path);
    if (before < 0 || !SetFlags(path, before | FS_NODUMP_FL | FS_NOATIME_FL))
        GTEST_SKIP() << "the file system here keeps no inode flags";
    const int flagged = FlagsOf(path);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);

    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchImageBytes(image, 500));
    image.SaveToFile(path);

    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, info.st_ino) << "not replaced through a new file";
    EXPECT_EQ(FlagsOf(path), flagged);
    EXPECT_EQ(ReadBytes(path)[10], 0xFF);
}

} // namespace
