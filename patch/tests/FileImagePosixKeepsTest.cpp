// Saving on Linux what the file is besides its bytes: other programs' locks, links, owner and
// permission bits, and the save that writes into the file itself.
#include "Errors.h"
#include "FileImage.h"
#include "FileImagePosixFixture.h"
#include "PatchMoney.h"
#include "RaisedMessage.h"

#include <cstddef>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <iterator>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace moneypatch;
using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

// Another program's lock on the file, taken through a separate open file description: BSD
// flock, or a POSIX record lock as fcntl and lockf take them.
class OtherProgramsLock {
public:
    OtherProgramsLock(const std::string& path, bool flockKind, bool write)
        : Fd(open(path.c_str(), write ? O_RDWR : O_RDONLY)) {
        if (flockKind) {
            Held = flock(Fd, write ? LOCK_EX : LOCK_SH) == 0;
            return;
        }
        struct flock record {};
        record.l_type = write ? F_WRLCK : F_RDLCK;
        record.l_whence = SEEK_SET;
        Held = fcntl(Fd, F_OFD_SETLK, &record) == 0;
    }
    ~OtherProgramsLock() { close(Fd); }
    OtherProgramsLock(const OtherProgramsLock&) = delete;
    OtherProgramsLock& operator=(const OtherProgramsLock&) = delete;
    bool Held = false;

private:
    int Fd;
};

TEST_F(FileImagePosixTest, ExclusiveLockOfAnotherProgramKeepsUsOut) {
    const std::string path = SaveWith500();
    const Bytes original = ReadBytes(path);
    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchMoney(image, 500));

    for (bool flockKind : {true, false}) {
        SCOPED_TRACE(flockKind ? "flock" : "record lock");
        OtherProgramsLock writer(path, flockKind, true);
        ASSERT_TRUE(writer.Held);
        TFileImage other;
        EXPECT_EQ(RaisedMessage<EFOpenError>([&] { other.LoadFromFile(path); }),
                  "Cannot open file " + path);
        EXPECT_EQ(RaisedMessage<EFCreateError>([&] { image.SaveToFile(path); }),
                  "Cannot create file " + path);
        EXPECT_EQ(ReadBytes(path), original);
        EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"save.dat"});
    }
}

#if defined(__x86_64__)
// Makes every F_OFD_SETLK of this process fail with EINVAL, as on a kernel older than open
// file description locks.
bool WithoutOpenFileDescriptionLocks() {
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fcntl, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_SETLK, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program {
        static_cast<unsigned short>(std::size(filter)), filter
    };
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST_F(FileImagePosixTest, RecordLockIsHonouredWithoutOpenFileDescriptionLocks) {
    const std::string path = SaveWith500();
    OtherProgramsLock writer(path, false, true);
    ASSERT_TRUE(writer.Held);
    // In a child, so that the filter binds nothing else; the child is another process to
    // the lock above.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!WithoutOpenFileDescriptionLocks())
            _exit(2);
        TFileImage image;
        std::string message = RaisedMessage<EFOpenError>([&] { image.LoadFromFile(path); });
        _exit(message == "Cannot open file " + path ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "no seccomp filter can be set here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the load went ahead under another program's lock";
}
#endif

TEST_F(FileImagePosixTest, OtherReadersMayLoadButNotBeOverwritten) {
    const std::string path = SaveWith500();
    const Bytes original = ReadBytes(path);
    for (bool flockKind : {true, false}) {
        SCOPED_TRACE(flockKind ? "flock" : "record lock");
        OtherProgramsLock reader(path, flockKind, false);
        ASSERT_TRUE(reader.Held);
        TFileImage image;
        image.LoadFromFile(path);
        ASSERT_TRUE(PatchMoney(image, 500));
        EXPECT_EQ(RaisedMessage<EFCreateError>([&] { image.SaveToFile(path); }),
                  "Cannot create file " + path);
        EXPECT_EQ(ReadBytes(path), original);
    }
}

TEST_F(FileImagePosixTest, SymbolicLinkIsFollowedAndStaysALink) {
    const std::string target = SaveWith500("real.dat");
    const std::string link = Folder.File("link.dat");
    ASSERT_EQ(symlink("real.dat", link.c_str()), 0);

    TFileImage image;
    image.LoadFromFile(link);
    ASSERT_TRUE(PatchMoney(image, 500));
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
            PatchMoney(image, 500);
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

// Saves `source`'s bytes over `path`, which has a second name, so that the save writes into
// the file itself.
void SaveOverLinkedFile(const std::string& source, const std::string& path,
                        const std::string& other) {
    TFileImage image;
    image.LoadFromFile(source);
    image.SaveToFile(path);
    EXPECT_TRUE(ReadBytes(path) == ReadBytes(source)) << "the file does not hold the image";
    EXPECT_TRUE(ReadBytes(other) == ReadBytes(source)) << "the second name sees other bytes";
}

TEST_F(FileImagePosixTest, WritingIntoTheFileItselfGivesItExactlyTheImage) {
    const std::string path = Folder.File("save.dat");
    const std::string other = Folder.File("second-name.dat");
    const std::string source = Folder.File("source.dat");
    WriteBytes(path, PatternBytes(3000, 7));
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    Bytes edges = PatternBytes(3000, 7);
    const Bytes longer = PatternBytes(5000, 9);
    edges.front() ^= 1, edges.back() ^= 1; // the widest range of one size
    // Larger than the chunk the comparison reads at a time, with changes more than a page
    // apart, one across the chunk boundary, and the last byte: several runs to write.
    const Bytes large = PatternBytes(3 << 20, 11);
    Bytes scattered = large;
    for (std::size_t at :
         {std::size_t{10}, std::size_t{10 + 5000}, (std::size_t{1} << 20) - 2,
          (std::size_t{1} << 20) + 1, (std::size_t{2} << 20) + 7, scattered.size() - 1})
        scattered[at] ^= 0x5A;
    const std::vector<Bytes> images = {
        edges,
        PatternBytes(3000, 7), // nothing changed
        PatternBytes(1200, 8), // shorter
        longer,
        Bytes(longer.begin(), longer.begin() + 4000), // shorter, with the same head
        large,
        scattered,
        {},
    };
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        WriteBytes(source, images[i]);
        SaveOverLinkedFile(source, path, other);
    }
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(Folder.Entries(),
              (std::vector<std::string>{"save.dat", "second-name.dat", "source.dat"}));
}

// `source` mounted over `target`, as a container mounts a single file from its host.
class BindMount {
public:
    BindMount(const std::string& source, const std::string& target) : Where(target) {
        Mounted = mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~BindMount() {
        if (Mounted)
            umount2(Where.c_str(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    bool Mounted = false;

private:
    std::string Where;
};

TEST_F(FileImagePosixTest, FileMountedOverItsOwnNameIsWrittenInto) {
    // Such a file cannot be renamed over; the save writes into it instead.
    const std::string host = SaveWith500("host.dat");
    const std::string path = Folder.File("save.dat");
    WriteBytes(path, {});
    BindMount mounted(host, path);
    if (!mounted.Mounted)
        GTEST_SKIP() << "cannot bind-mount here (needs root): mounted-file case not run";

    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchMoney(image, 500));
    image.SaveToFile(path);
    EXPECT_EQ(ReadBytes(host)[10], 0xFF);
    EXPECT_EQ(ReadBytes(path), ReadBytes(host));
    EXPECT_EQ(Folder.Entries(), (std::vector<std::string>{"host.dat", "save.dat"}));
}

} // namespace
