// Saves by an ordinary user, as a real moneypatch process, of files laid out as people share
// them: another user's file, a group's folder, a folder nobody may write in, extra names,
// access lists, attributes and other programs' locks. Root passes every permission check, so
// each case runs under setpriv as a user without privilege; the files are set up by root.
#include "SharedSaveHelpers.h"
#include "TempFolder.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

// Another process that holds a POSIX record lock on the whole file until it is let go, as a
// program using fcntl or lockf does.
class TLockHolder {
public:
    TLockHolder(const std::string& path, short type) {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        Child = fork();
        if (Child == 0) {
            close(ready[0]);
            close(release[1]);
            int fd = open(path.c_str(), type == F_WRLCK ? O_RDWR : O_RDONLY);
            struct flock lock {};
            lock.l_type = type;
            lock.l_whence = SEEK_SET;
            char held = fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
            (void)!write(ready[1], &held, 1);
            (void)!read(release[0], &held, 1);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        char held = 'n';
        Held = read(ready[0], &held, 1) == 1 && held == 'y';
        close(ready[0]);
        Release = release[1];
    }
    ~TLockHolder() {
        close(Release);
        if (Child > 0)
            waitpid(Child, nullptr, 0);
    }
    bool Held = false;

private:
    pid_t Child = -1;
    int Release = -1;
};

enum class TOutcome {
    Replaced,    // patched through a new file that stands in for the old one
    InPlace,     // patched by writing into the file itself
    CannotOpen,  // refused on load, file untouched
    CannotCreate // refused on save, file untouched
};

struct TSharedSaveCase {
    const char* Name;
    mode_t FolderMode;
    uid_t FolderUid;
    gid_t FolderGid;
    mode_t FileMode;
    uid_t FileUid;
    gid_t FileGid;
    bool MemberOfShared; // whether the user runs with the shared group
    // Extra set-up after the file is made: access lists, attributes, links.
    std::function<void(const std::string& folder, const std::string& file)> Prepare;
    short LockOfAnotherProcess; // F_WRLCK, F_RDLCK or F_UNLCK for none
    bool WithoutProc;           // run where /proc is not mounted
    TOutcome Expected;
};

// Named in failures by its description rather than its bytes.
void PrintTo(const TSharedSaveCase& c, std::ostream* out) {
    *out << c.Name;
}

const std::vector<TSharedSaveCase> Cases = {
    {"own file in own folder", 0755, Member, Member, 0640, Member, Shared, true, nullptr, F_UNLCK,
     false, TOutcome::Replaced},
    {"setuid and setgid bits", 0755, Member, Member, 06750, Member, Shared, true, nullptr, F_UNLCK,
     false, TOutcome::Replaced},
    {"another user's writable file in own folder", 0755, Member, Member, 0666, Owner, Owner, false,
     nullptr, F_UNLCK, false, TOutcome::InPlace},
    {"group-shared setgid folder, the owner's 0660 file", 02770, Owner, Shared, 0660, Owner, Shared,
     true, nullptr, F_UNLCK, false, TOutcome::InPlace},
    {"access list entry and user attribute", 0755, Member, Member, 0640, Member, Member, false,
     [](const std::string&, const std::string& file) {
         Shell("setfacl -m u:4242:rw " + file);
         ASSERT_EQ(setxattr(file.c_str(), "user.sync.tag", "t-41", 4, 0), 0);
     },
     F_UNLCK, false, TOutcome::Replaced},
    {"folder's default access list not given to a file that had none", 0755, Member, Member, 0644,
     Member, Member, false,
     [](const std::string& folder, const std::string&) {
         Shell("setfacl -d -m u:4242:rw " + folder);
     },
     F_UNLCK, false, TOutcome::Replaced},
    {"second hard link", 0755, Member, Member, 0644, Member, Member, false,
     [](const std::string& folder, const std::string& file) {
         ASSERT_EQ(link(file.c_str(), (folder + "/backup.dat").c_str()), 0);
     },
     F_UNLCK, false, TOutcome::InPlace},
    {"folder the user may not write in (0555)", 0555, Member, Member, 0644, Member, Member, false,
     nullptr, F_UNLCK, false, TOutcome::InPlace},
    {"sticky folder (1777), another user's 0666 file", 01777, 0, 0, 0666, Owner, Owner, false,
     nullptr, F_UNLCK, false, TOutcome::InPlace},
    {"no /proc mounted", 0755, Member, Member, 0644, Member, Member, false, nullptr, F_UNLCK, true,
     TOutcome::Replaced},
    {"write lock (fcntl) of another process", 0755, Member, Member, 0644, Member, Member, false,
     nullptr, F_WRLCK, false, TOutcome::CannotOpen},
    {"read lock (fcntl) of another process", 0755, Member, Member, 0644, Member, Member, false,
     nullptr, F_RDLCK, false, TOutcome::CannotCreate},
};

class FileImageSharedSave : public ::testing::TestWithParam<TSharedSaveCase> {
protected:
    TempFolder Root;
};

TEST_P(FileImageSharedSave, ChangesTheBytesAndNothingElse) {
    const TSharedSaveCase& c = GetParam();
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to set up other users' files and run as them";
#if defined(__SANITIZE_ADDRESS__)
    if (c.WithoutProc)
        GTEST_SKIP() << "a sanitized program cannot run without /proc (its leak check needs it)";
#endif
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "moneypatch";

    const std::string folder = Root.File("shared");
    const std::string file = folder + "/save.dat";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    Bytes original = PatternBytes(1000);
    original[10] = 0xF4, original[11] = 0x01, original[12] = 0, original[13] = 0;
    WriteBytes(file, original);
    ASSERT_EQ(chown(file.c_str(), c.FileUid, c.FileGid), 0);
    ASSERT_EQ(chmod(file.c_str(), c.FileMode), 0);
    if (c.Prepare) {
        ASSERT_NO_FATAL_FAILURE(c.Prepare(folder, file));
    }
    ASSERT_EQ(chown(folder.c_str(), c.FolderUid, c.FolderGid), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.FolderMode), 0);

    const TSnapshot before = Take(file);
    const std::vector<std::string> entries = EntriesIn(folder);

    std::vector<std::string> command;
    // A mount namespace of its own, so that /proc goes away for this run only.
    if (c.WithoutProc)
        command = {"unshare",
                   "-m",
                   "--propagation",
                   "private",
                   "--",
                   "sh",
                   "-c",
                   "umount -l /proc && exec \"$@\"",
                   "sh"};
    const std::string groups =
        c.MemberOfShared ? "--groups=" + std::to_string(Shared) : "--clear-groups";
    for (const std::string& word : std::vector<std::string>{
             "setpriv", "--reuid=" + std::to_string(Member), "--regid=" + std::to_string(Member),
             groups, "--", program.string(), "500", file})
        command.push_back(word);

    std::pair<int, std::string> result;
    {
        std::optional<TLockHolder> lock;
        if (c.LockOfAnotherProcess != F_UNLCK) {
            lock.emplace(file, c.LockOfAnotherProcess);
            ASSERT_TRUE(lock->Held);
        }
        result = RunProgram(command);
    }
    const TSnapshot after = Take(file);
    EXPECT_EQ(EntriesIn(folder), entries) << "the folder's names changed";

    if (c.Expected == TOutcome::CannotOpen || c.Expected == TOutcome::CannotCreate) {
        const char* verb = c.Expected == TOutcome::CannotOpen ? "open" : "create";
        EXPECT_EQ(result.first, 2);
        const char* why = c.Expected == TOutcome::CannotOpen
                              ? "another program is using it"
                              : "another program is using it; the save was not changed";
        EXPECT_EQ(result.second, std::string("moneypatch: Cannot ") + verb + " file " + file +
                                     ". (" + why + ")\n");
        EXPECT_EQ(after.Content, before.Content) << "a refused save changed the file";
        EXPECT_EQ(after.Inode, before.Inode);
        return;
    }

    EXPECT_EQ(result.first, 0) << result.second;
    Bytes patched = original;
    patched[10] = 0xFF, patched[11] = 0xE0, patched[12] = 0xF5, patched[13] = 0x05;
    EXPECT_EQ(after.Content, patched) << "not patched";
    EXPECT_EQ(after.Uid, before.Uid) << "owner";
    EXPECT_EQ(after.Gid, before.Gid) << "group";
    EXPECT_EQ(after.Mode, before.Mode)
        << std::oct << "mode " << after.Mode << " was " << before.Mode;
    EXPECT_EQ(after.Attributes, before.Attributes) << "extended attributes or access list";
    EXPECT_EQ(after.Links, before.Links) << "hard links";
    if (c.Expected == TOutcome::InPlace) {
        EXPECT_EQ(after.Inode, before.Inode) << "not written into the file itself";
    } else {
        EXPECT_NE(after.Inode, before.Inode) << "not replaced through a new file";
    }
    for (const std::string& name : entries) {
        if (name != "save.dat") {
            EXPECT_EQ(ReadBytes(folder + "/" + name), patched) << name << " is not the same file";
        }
    }
}

// The backup is the user's own file; where the user may not give it the original's owner but
// belongs to its group, it still takes the group, so that the group can read it as before.
TEST(FileImageSharedBackup, KeepsTheGroupWhereTheOwnerCannotBeKept) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to set up other users' files and run as them";
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "moneypatch";
    TempFolder root;
    const std::string folder = root.File("shared");
    const std::string file = folder + "/save.dat";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    Bytes original = PatternBytes(1000);
    original[10] = 0xF4, original[11] = 0x01, original[12] = 0, original[13] = 0;
    WriteBytes(file, original);
    ASSERT_EQ(chown(file.c_str(), Owner, Shared), 0);
    ASSERT_EQ(chmod(file.c_str(), 0660), 0);
    ASSERT_EQ(chown(folder.c_str(), Owner, Owner), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);

    const auto result = RunProgram(
        {"setpriv", "--reuid=" + std::to_string(Member), "--regid=" + std::to_string(Member),
         "--groups=" + std::to_string(Shared), "--", program.string(), "--backup", "500", file});
    EXPECT_EQ(result.first, 0) << result.second;
    struct stat backup {};
    ASSERT_EQ(stat((file + ".bak").c_str(), &backup), 0);
    EXPECT_EQ(ReadBytes(file + ".bak"), original);
    EXPECT_EQ(backup.st_uid, Member);
    EXPECT_EQ(backup.st_gid, Shared) << "the backup did not keep the save's group";
}

INSTANTIATE_TEST_SUITE_P(Cases, FileImageSharedSave, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TSharedSaveCase>& info) {
                             std::string name;
                             for (char ch : std::string(info.param.Name))
                                 if (std::isalnum(static_cast<unsigned char>(ch)))
                                     name += ch;
                             return name;
                         });

} // namespace
