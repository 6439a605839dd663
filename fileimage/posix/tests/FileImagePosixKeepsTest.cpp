// Saving on Linux what the file is besides its bytes: its links, owner and permission bits.
#include "Errors.h"
#include "FileImage.h"
#include "FileImagePosixFixture.h"
#include "PatchMoney.h"
#include "RaisedMessage.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace moneypatch;
using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

TEST_F(FileImagePosixTest, SymbolicLinkIsFollowedAndStaysALink) {
    const std::string target = SaveWith500("real.dat");
    const std::string link = Folder.File("link.dat");
    ASSERT_EQ(symlink("real.dat", link.c_str()), 0);

    TFileImage image;
    image.LoadFromFile(link);
    ASSERT_TRUE(PatchImageBytes(image, 500));
    image.SaveToFile(link);

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "real.dat");
    EXPECT_EQ(ReadBytes(target)[10], 0xFF);
    EXPECT_EQ(Folder.Entries(), (std::vector<std::string>{"link.dat", "real.dat"}));
}

TEST_F(FileImagePosixTest, DanglingLinkIsNotReplacedByAFile) {
    const std::string link = Folder.File("link.dat");
    ASSERT_EQ(symlink("gone.dat", link.c_str()), 0);
    TFileImage image;
    EXPECT_EQ(RaisedMessage<EFOpenError>([&] { image.LoadFromFile(link); }),
              "Cannot open file " + link);
    EXPECT_EQ(RaisedMessage<EFCreateError>([&] { image.SaveToFile(link); }),
              "Cannot create file " + link);
    EXPECT_TRUE(fs::is_symlink(link));
}

// Loads, patches and saves `path` in a child process running as `uid` without privilege;
// true when the save reported success.
bool SaveAsUser(const std::string& path, uid_t uid) {
    pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 ||
            setresuid(uid, uid, uid) != 0)
            _exit(3);
        try {
            TFileImage image;
            image.LoadFromFile(path);
            PatchImageBytes(image, 500);
            image.SaveToFile(path);
        } catch (const Exception&) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

TEST_F(FileImagePosixTest, PermissionBitsAndOwnerAreKept) {
    const std::string path = SaveWith500();
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(path.c_str(), 1234, 5678), 0);
    }

    TFileImage image;
    image.LoadFromFile(path);
    image.SaveToFile(path);

    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (!root)
        return;
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);

    // Root may give any file away; a user who may write another's file, in a folder of their
    // own, may not, and the save must keep the owner all the same.
    const std::string folder = Folder.File("users");
    const std::string shared = folder + "/save.dat";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(chown(folder.c_str(), 4343, 4343), 0);
    WriteBytes(shared, ReadBytes(SaveWith500("other.dat")));
    ASSERT_EQ(chown(shared.c_str(), 1234, 5678), 0);
    ASSERT_EQ(chmod(shared.c_str(), 0646), 0);
    EXPECT_TRUE(SaveAsUser(shared, 4343));
    ASSERT_EQ(stat(shared.c_str(), &info), 0);
    EXPECT_EQ(ReadBytes(shared)[10], 0xFF);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
    EXPECT_EQ(info.st_mode & 07777, 0646u);
}

} // namespace
