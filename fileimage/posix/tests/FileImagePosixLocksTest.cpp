// Saving on Linux beside other programs that lock the file: their flock and record locks are
// honoured, readers may load while nobody overwrites what they read.
#include "Errors.h"
#include "FileImage.h"
#include "FileImagePosixFixture.h"
#include "PatchMoney.h"
#include "RaisedMessage.h"

#include <cstddef>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iterator>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

// Another program's lock on the file, taken through a separate open file description: BSD
// flock, or a POSIX record lock as fcntl and lockf take them.
class TOtherProgramsLock {
public:
    TOtherProgramsLock(const std::string& path, bool flockKind, bool write)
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
    ~TOtherProgramsLock() { close(Fd); }
    TOtherProgramsLock(const TOtherProgramsLock&) = delete;
    TOtherProgramsLock& operator=(const TOtherProgramsLock&) = delete;
    bool Held = false;

private:
    int Fd;
};

TEST_F(FileImagePosixTest, ExclusiveLockOfAnotherProgramKeepsUsOut) {
    const std::string path = SaveWith500();
    const Bytes original = ReadBytes(path);
    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchImageBytes(image, 500));

    for (bool flockKind : {true, false}) {
        SCOPED_TRACE(flockKind ? "flock" : "record lock");
        TOtherProgramsLock writer(path, flockKind, true);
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
    TOtherProgramsLock writer(path, false, true);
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
        TOtherProgramsLock reader(path, flockKind, false);
        ASSERT_TRUE(reader.Held);
        TFileImage image;
        image.LoadFromFile(path);
        ASSERT_TRUE(PatchImageBytes(image, 500));
        EXPECT_EQ(RaisedMessage<EFCreateError>([&] { image.SaveToFile(path); }),
                  "Cannot create file " + path);
        EXPECT_EQ(ReadBytes(path), original);
    }
}

} // namespace
