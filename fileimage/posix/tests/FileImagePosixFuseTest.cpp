// Saves on the file systems players share with Windows and with cards, mounted through FUSE
// from loop images: FAT (fusefat), whose times never change on a write, exFAT (exfat-fuse,
// which wants a block device), and NTFS (ntfs-3g), whose Windows marks and creation time are
// attributes it answers for but never lists. Each case needs root and the file system's tools,
// and says so when it cannot run.
#include "Backup.h"
#include "Errors.h"
#include "FileImage.h"
#include "FileImagePosixFixture.h"
#include "PatchMoney.h"
#include "RaisedMessage.h"
#include "SystemFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

using namespace moneypatch;
using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

// A save of more than a sector: fusefat loses a write that follows a read on a smaller file.
const Bytes Original = [] {
    Bytes bytes = PatternBytes(2000);
    bytes[10] = 0xF4, bytes[11] = 0x01, bytes[12] = 0, bytes[13] = 0;
    return bytes;
}();
const Bytes Patched = [] {
    Bytes bytes = Original;
    bytes[10] = 0xFF, bytes[11] = 0xE0, bytes[12] = 0xF5, bytes[13] = 0x05;
    return bytes;
}();

bool Succeeds(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The first line a command prints, empty when it fails.
std::string FirstLineOf(const std::string& command) {
    std::string line;
    if (FILE* out = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        if (fgets(buffer, sizeof buffer, out))
            line = buffer;
        if (pclose(out) != 0)
            line.clear();
    }
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line;
}

enum class TReachedAs { ImageFile, LoopDevice };

// An image of a file system, made and mounted through FUSE in a folder of the test's, and
// unmounted (and its loop device let go) however the test ends.
class TFuseImage {
public:
    TFuseImage(const TempFolder& folder, const std::string& make, const std::string& mount,
               TReachedAs reached = TReachedAs::ImageFile)
        : Image(folder.File("volume.img")), Where(folder.File("mnt")) {
        fs::create_directory(PathFromUtf8(Where));
        if (geteuid() != 0 || access("/dev/fuse", R_OK | W_OK) != 0) {
            Why = "needs root and /dev/fuse";
            return;
        }
        if (!Succeeds("truncate -s 64M " + Image) || !Succeeds(make + " " + Image)) {
            Why = "cannot make the image (" + make + ")";
            return;
        }
        std::string source = Image;
        if (reached == TReachedAs::LoopDevice) {
            Device = FirstLineOf("losetup -f --show " + Image);
            if (Device.empty()) {
                Why = "no loop device for the image";
                return;
            }
            source = Device;
        }
        Mounted = Succeeds(mount + " " + source + " " + Where);
        if (!Mounted)
            Why = "cannot mount it (" + mount + ")";
    }
    TFuseImage(const TFuseImage&) = delete;
    TFuseImage& operator=(const TFuseImage&) = delete;
    ~TFuseImage() {
        if (Mounted && !Succeeds("fusermount -u " + Where) && !Succeeds("umount " + Where))
            umount2(Where.c_str(), MNT_DETACH);
        if (!Device.empty())
            Succeeds("losetup -d " + Device);
    }

    std::string File(const std::string& name) const { return Where + "/" + name; }
    // The folder's names once libfuse has removed the hidden names (".fuse_hidden...") it gives
    // files unlinked or renamed over while open, as a save on FAT gives up its new file and one
    // on NTFS replaces the original held open. It removes them when the daemon gets the file's
    // release, which close() does not wait for. One still there after ten seconds stays listed.
    std::vector<std::string> Entries() const {
        const auto hidden = [](const std::string& name) {
            return name.starts_with(".fuse_hidden");
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<std::string> names = EntriesIn(PathFromUtf8(Where));
        while (std::ranges::any_of(names, hidden) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            names = EntriesIn(PathFromUtf8(Where));
        }
        return names;
    }

    const std::string Image, Where;
    bool Mounted = false;
    std::string Why;

private:
    std::string Device;
};

#define SKIP_UNLESS_MOUNTED(volume)                                                                \
    if (!(volume).Mounted)                                                                         \
    GTEST_SKIP() << "FUSE file system case not run: " << (volume).Why

// The file systems of cards and handhelds: no owners, modes or links of their own, no unnamed
// files.
struct TCardKind {
    const char* Name;
    const char* Make;
    const char* Mount;
    TReachedAs Reached;
};

const TCardKind CardKinds[] = {
    {"Fat32", "mkfs.vfat -F 32", "fusefat -o rw+", TReachedAs::ImageFile},
    {"ExFat", "mkfs.exfat", "mount.exfat-fuse", TReachedAs::LoopDevice},
};

void PrintTo(const TCardKind& kind, std::ostream* out) {
    *out << kind.Name;
}

class CardVolume : public FileImagePosixTest, public ::testing::WithParamInterface<TCardKind> {
protected:
    TFuseImage Volume{Folder, GetParam().Make, GetParam().Mount, GetParam().Reached};
};

INSTANTIATE_TEST_SUITE_P(Cards, CardVolume, ::testing::ValuesIn(CardKinds),
                         [](const auto& info) { return std::string(info.param.Name); });

// fusefat shows the same time after every write: only the bytes can tell that another
// program saved meanwhile, through a new file and into the file itself alike.
TEST_P(CardVolume, AnotherProgramsSaveMeanwhileIsNeverOverwritten) {
    SKIP_UNLESS_MOUNTED(Volume);
    const std::string path = Volume.File("slot1.sav");
    WriteBytes(path, Original);
    // Last written an hour ago, by the times: what fusefat goes on showing after any write.
    const timespec hourAgo = {time(nullptr) - 3600, 0};
    const timespec times[2] = {hourAgo, hourAgo};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchImageBytes(image, 500));
    // Written over in place: fusefat refuses to cut a file of this size to nothing.
    Bytes other = Original;
    other[1000] ^= 0x5A;
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(1000);
        file.put(static_cast<char>(other[1000]));
        ASSERT_TRUE(file.flush());
    }
    EXPECT_EQ(RaisedMessage<EFCreateError>([&] { image.SaveToFile(path); }),
              "Cannot create file " + path);
    EXPECT_EQ(ReadBytes(path), other);
    EXPECT_EQ(Volume.Entries(), std::vector<std::string>{"slot1.sav"});
}

// A file system in user space is not trusted to keep times; the kernel's own are.
TEST_P(CardVolume, ItsTimesAreNotTrustedAndTheKernelsAre) {
    SKIP_UNLESS_MOUNTED(Volume);
    const auto timesKept = [](const std::string& path) {
        std::unique_ptr<TSystemFile> file;
        EXPECT_TRUE(OpenForLoad(path, file).Done());
        return file && file->State()->TimesKept;
    };
    WriteBytes(Volume.File("slot1.sav"), Original);
    EXPECT_FALSE(timesKept(Volume.File("slot1.sav")));
    WriteBytes(Folder.File("local.sav"), Original);
    EXPECT_TRUE(timesKept(Folder.File("local.sav")));
}

// No mode of its own, no unnamed files: the save and a backup are made all the same, and
// nothing is left beside them.
TEST_P(CardVolume, SaveAndBackupAreMade) {
    SKIP_UNLESS_MOUNTED(Volume);
    const std::string path = Volume.File("slot1.sav");
    WriteBytes(path, Original);
    // Saved long ago.
    const struct timespec old[2] = {{1262304000, 0}, {1262304000, 0}};
    utimensat(AT_FDCWD, path.c_str(), old, 0);
    TFileImage image;
    image.LoadFromFile(path);
    WriteBackup(path, path + ".bak", image);
    ASSERT_TRUE(PatchImageBytes(image, 500));
    image.SaveToFile(path);
    EXPECT_EQ(ReadBytes(path), Patched);
    EXPECT_EQ(ReadBytes(path + ".bak"), Original);
    EXPECT_EQ(Volume.Entries(), (std::vector<std::string>{"slot1.sav", "slot1.sav.bak"}));
    // A save is the newest version of the file, also where it was written into the file and
    // the file system keeps its time on a write: a game showing the newest save shows it.
    struct stat saved {};
    ASSERT_EQ(stat(path.c_str(), &saved), 0);
    EXPECT_LT(std::llabs(static_cast<long long>(saved.st_mtime - std::time(nullptr))), 60)
        << "saved with the time " << saved.st_mtime;
}

class NtfsVolume : public FileImagePosixTest {
protected:
    TFuseImage Volume{Folder, "mkntfs -q -F -f", "ntfs-3g"};

    static std::string Attribute(const std::string& path, const char* name) {
        char value[64];
        const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
        return size < 0 ? std::string() : std::string(value, static_cast<std::size_t>(size));
    }
    static void SetMarks(const std::string& path, unsigned char marks) {
        const unsigned char value[4] = {0, 0, 0, marks};
        ASSERT_EQ(setxattr(path.c_str(), "system.ntfs_attrib_be", value, sizeof value, 0), 0);
    }
};

constexpr unsigned char ReadOnlyMark = 0x01, HiddenMark = 0x02, ArchiveMark = 0x20;

// Windows refuses to write a file with the read-only mark; so does the save, here too.
TEST_F(NtfsVolume, TheReadOnlyMarkRefusesTheSave) {
    SKIP_UNLESS_MOUNTED(Volume);
    const std::string path = Volume.File("slot1.sav");
    WriteBytes(path, Original);
    SetMarks(path, ReadOnlyMark | ArchiveMark);
    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchImageBytes(image, 500));
    try {
        image.SaveToFile(path);
        ADD_FAILURE() << "a read-only save was written";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Reason, "the file is read-only");
    }
    EXPECT_EQ(ReadBytes(path), Original);
    EXPECT_EQ(Attribute(path, "system.ntfs_attrib_be"), std::string("\0\0\0\x21", 4));
}

// The hidden mark and the creation time stay, as Windows' own replace keeps them.
TEST_F(NtfsVolume, MarksAndCreationTimeAreKept) {
    SKIP_UNLESS_MOUNTED(Volume);
    const std::string path = Volume.File("slot1.sav");
    WriteBytes(path, Original);
    SetMarks(path, HiddenMark | ArchiveMark);
    const std::string created = Attribute(path, "system.ntfs_crtime");
    ASSERT_FALSE(created.empty());
    sleep(1); // a new file made now would have another creation time
    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchImageBytes(image, 500));
    image.SaveToFile(path);
    EXPECT_EQ(ReadBytes(path), Patched);
    EXPECT_EQ(Attribute(path, "system.ntfs_attrib_be"), std::string("\0\0\0\x22", 4));
    EXPECT_EQ(Attribute(path, "system.ntfs_crtime"), created);
    EXPECT_EQ(Volume.Entries(), std::vector<std::string>{"slot1.sav"});
}

} // namespace
