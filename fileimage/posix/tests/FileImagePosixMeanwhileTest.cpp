// What other programs may do to a save between its load and its save, and what the save then
// does: refuse where writing would undo someone else's work or bring back what they removed,
// save where only the file's metadata changed. Each case both ways a save is written: through
// a new file, and into the file itself (which a second name forces).
#include "Backup.h"
#include "Errors.h"
#include "FileImage.h"
#include "FileImagePosixFixture.h"
#include "PatchFileImage.h"
#include "RaisedMessage.h"
#include "TemporaryFilePosix.h"

#include <ctime>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace moneypatch;
using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

const Bytes Patched500 = {0xFF, 0xE0, 0xF5, 0x05};

// Sets a file's modification time back to what it was, as a program that keeps times does.
void SetModified(const std::string& path, const timespec& modified) {
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

timespec ModifiedOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return info.st_mtim;
}

enum class TExpected { Saved, Refused, RefusedAndGone };

struct TMeanwhileCase {
    const char* What;
    std::function<void(const std::string& path, const std::string& folder)> Act;
    TExpected Expected;
};

const TMeanwhileCase MeanwhileCases[] = {
    {"nothing", [](const std::string&, const std::string&) {}, TExpected::Saved},
    {"the mode set again",
     [](const std::string& path, const std::string&) { ASSERT_EQ(chmod(path.c_str(), 0640), 0); },
     TExpected::Saved},
    {"an attribute added by a sync tool",
     [](const std::string& path, const std::string&) {
         ASSERT_EQ(setxattr(path.c_str(), "user.sync.state", "seen", 4, 0), 0);
     },
     TExpected::Saved},
    {"deleted",
     [](const std::string& path, const std::string&) { ASSERT_EQ(unlink(path.c_str()), 0); },
     TExpected::RefusedAndGone},
    {"renamed away by the game's save rotation",
     [](const std::string& path, const std::string& folder) {
         ASSERT_EQ(rename(path.c_str(), (folder + "/save.dat.1").c_str()), 0);
     },
     TExpected::RefusedAndGone},
    {"renamed away, and the game's next save put in its place",
     [](const std::string& path, const std::string& folder) {
         ASSERT_EQ(rename(path.c_str(), (folder + "/save.dat.1").c_str()), 0);
         WriteBytes(path, {0xF4, 0x01, 0, 0, 7, 7, 7, 7});
     },
     TExpected::Refused},
    {"rewritten with the same size, its time put back as in a whole-second tick",
     [](const std::string& path, const std::string&) {
         const timespec modified = ModifiedOf(path);
         WriteBytes(path, {0xF4, 0x01, 0, 0, 6, 6, 6, 6});
         SetModified(path, modified);
     },
     TExpected::Refused},
    {"rewritten with the same bytes",
     [](const std::string& path, const std::string&) {
         WriteBytes(path, {0xF4, 0x01, 0, 0, 9, 9, 9, 9});
     },
     TExpected::Saved},
};

class FileImageMeanwhile : public FileImagePosixTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FileImageMeanwhile, RefusesOnlyWhatWouldUndoAnotherProgram) {
    const bool intoTheFile = GetParam();
    for (const TMeanwhileCase& c : MeanwhileCases) {
        SCOPED_TRACE(c.What);
        const std::string folder = Folder.File(std::to_string(&c - MeanwhileCases));
        fs::create_directory(PathFromUtf8(folder));
        const std::string path = folder + "/save.dat";
        const std::string other = folder + "/second-name.dat";
        const Bytes original = {0xF4, 0x01, 0, 0, 9, 9, 9, 9};
        WriteBytes(path, original);
        if (intoTheFile)
            fs::create_hard_link(PathFromUtf8(path), PathFromUtf8(other));
        // Written just now, in the tick of the load: only the bytes can tell.
        TFileImage image;
        image.LoadFromFile(path);
        ASSERT_TRUE(PatchMoney(image, 500));
        ASSERT_NO_FATAL_FAILURE(c.Act(path, folder));
        const bool existed = fs::exists(PathFromUtf8(path));
        const Bytes there = existed ? ReadBytes(path) : Bytes{};

        if (c.Expected == TExpected::Saved) {
            EXPECT_NO_THROW(image.SaveToFile(path));
            Bytes expected = original;
            std::copy(Patched500.begin(), Patched500.end(), expected.begin());
            EXPECT_EQ(ReadBytes(path), expected);
            if (intoTheFile) {
                EXPECT_EQ(ReadBytes(other), expected) << "not written into the file itself";
            }
            continue;
        }
        EXPECT_EQ(RaisedMessage<EFCreateError>([&] { image.SaveToFile(path); }),
                  "Cannot create file " + path);
        if (c.Expected == TExpected::RefusedAndGone)
            EXPECT_FALSE(fs::exists(PathFromUtf8(path))) << "the save came back";
        else
            EXPECT_EQ(ReadBytes(path), there) << "another program's save was undone";
        if (intoTheFile && fs::exists(PathFromUtf8(other))) {
            EXPECT_EQ(ReadBytes(other).front(), 0xF4) << "the second name was written";
        }
        EXPECT_EQ(existed, fs::exists(PathFromUtf8(path)));
    }
}

INSTANTIATE_TEST_SUITE_P(BothWays, FileImageMeanwhile, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "IntoTheFile" : "ThroughANewFile";
                         });

// A save that did not exist when the image was made is created with the mode any new file
// gets.
TEST_F(FileImagePosixTest, ANewSaveTakesTheModeTheUmaskGives) {
    TFileImage image;
    image.LoadFromFile(SaveWith500("source.dat"));
    const std::string path = Folder.File("new.dat");
    const mode_t old = umask(027);
    image.SaveToFile(path);
    umask(old);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(path), ReadBytes(Folder.File("source.dat")));
}

// A new file given a free name never takes one that is in use, whichever kind it is.
TEST_F(FileImagePosixTest, ANewFileNeverTakesANameInUse) {
    for (auto kind : {TemporaryFile::TKind::Unnamed, TemporaryFile::TKind::Named}) {
        const std::string taken = Folder.File("taken.dat");
        WriteBytes(taken, {1, 2, 3});
        UniqueFd folder(::open(Folder.Path().c_str(), O_RDONLY | O_DIRECTORY));
        {
            TemporaryFile file(folder.Get(), kind, 0600);
            ASSERT_TRUE(file);
            ASSERT_EQ(write(file.Get(), "new", 3), 3);
            EXPECT_FALSE(file.TakeFreeName("taken.dat"));
            EXPECT_EQ(errno, EEXIST);
            EXPECT_TRUE(file.TakeFreeName("free.dat"));
        }
        EXPECT_EQ(ReadBytes(taken), (Bytes{1, 2, 3}));
        EXPECT_EQ(ReadBytes(Folder.File("free.dat")), (Bytes{'n', 'e', 'w'}));
        EXPECT_EQ(Folder.Entries(), (std::vector<std::string>{"free.dat", "taken.dat"}));
        fs::remove(PathFromUtf8(Folder.File("free.dat")));
    }
}

// A backup of the loaded bytes takes the save's metadata; a save that is another file by now
// has nothing to lend it, and the backup is refused with nothing written.
TEST_F(FileImagePosixTest, ABackupOfASaveReplacedSinceTheLoadIsRefused) {
    const std::string path = SaveWith500();
    TFileImage image;
    image.LoadFromFile(path);
    const std::string other = Folder.File("other.dat");
    WriteBytes(other, {1, 2, 3, 4});
    ASSERT_EQ(chmod(other.c_str(), 0666), 0);
    ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
    EXPECT_EQ(RaisedMessage<EFCreateError>(
                  [&] { WriteBackup(path, path + ".bak", image.Bytes(), image.Loaded()); }),
              "Cannot create backup file " + path + ".bak: the save was not changed");
    EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"save.dat"});
    // The same file as loaded: backed up.
    image.LoadFromFile(path);
    WriteBackup(path, path + ".bak", image.Bytes(), image.Loaded());
    EXPECT_EQ(ReadBytes(path + ".bak"), (Bytes{1, 2, 3, 4}));
}

} // namespace
