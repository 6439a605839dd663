// Other users acting on a save while it is written: a member of the group swaps the save's
// folder for a link to someone's private folder in the middle of the save; a backup made by
// a user who shares the save through an access list; each as real processes of users without
// privilege.
#include "SharedSaveHelpers.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

Bytes SaveWith500() {
    Bytes bytes = PatternBytes(1000);
    bytes[10] = 0xF4, bytes[11] = 0x01, bytes[12] = 0, bytes[13] = 0;
    return bytes;
}

// A program started in the background, waited for by Finish().
class TStarted {
public:
    explicit TStarted(const std::vector<std::string>& program) {
        Child = fork();
        if (Child == 0) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0), dup2(null, 1), dup2(null, 2);
            std::vector<char*> argv;
            for (const auto& word : program)
                argv.push_back(const_cast<char*>(word.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
    }
    TStarted(const TStarted&) = delete;
    TStarted& operator=(const TStarted&) = delete;
    ~TStarted() {
        if (Child > 0) {
            kill(Child, SIGKILL);
            waitpid(Child, nullptr, 0);
        }
    }
    int Finish() {
        int status = 0;
        waitpid(std::exchange(Child, -1), &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t Child = -1;
};

bool HoldsTemporaryFile(const std::string& folder) {
    for (const std::string& name : EntriesIn(folder))
        if (name.rfind(".moneypatch-", 0) == 0)
            return true;
    return false;
}

// The save is held between its checks and its rename (strace delays the rename), and
// meanwhile another member renames the folder and puts a link to the patching user's private
// folder in its place. The save must land in the folder it checked, never in the private one.
TEST(FileImageSharedSwap, AFolderSwappedDuringTheSaveCannotRedirectIt) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to set up other users' files and run as them";
    if (RunProgram({"strace", "-o", "/dev/null", "true"}).first != 0)
        GTEST_SKIP() << "strace is not available to hold the save at its rename";
    TempFolder root;
    const std::string top = root.File("games");
    const std::string shared = top + "/shared";
    const std::string moved = top + "/moved";
    const std::string mine = top + "/private";
    ASSERT_EQ(mkdir(top.c_str(), 0775), 0);
    ASSERT_EQ(chown(top.c_str(), 0, Shared), 0);
    ASSERT_EQ(chmod(top.c_str(), 0775), 0);
    ASSERT_EQ(mkdir(shared.c_str(), 02770), 0);
    ASSERT_EQ(chown(shared.c_str(), Owner, Shared), 0);
    ASSERT_EQ(chmod(shared.c_str(), 02770), 0);
    ASSERT_EQ(mkdir(mine.c_str(), 0700), 0);
    ASSERT_EQ(chown(mine.c_str(), Member, Member), 0);
    const Bytes original = SaveWith500();
    WriteBytes(shared + "/save.dat", original);
    ASSERT_EQ(chown((shared + "/save.dat").c_str(), Member, Shared), 0);
    ASSERT_EQ(chmod((shared + "/save.dat").c_str(), 0660), 0);
    const Bytes privateBytes = PatternBytes(1000, 7);
    WriteBytes(mine + "/save.dat", privateBytes);
    ASSERT_EQ(chown((mine + "/save.dat").c_str(), Member, Member), 0);
    ASSERT_EQ(chmod((mine + "/save.dat").c_str(), 0600), 0);

    // A sanitized build's leak check cannot run under strace.
    std::vector<std::string> command = {
        "env",    "ASAN_OPTIONS=detect_leaks=0",
        "strace", "-f",
        "-o",     "/dev/null",
        "-e",     "trace=rename,renameat,renameat2",
        "-e",     "inject=rename,renameat,renameat2:delay_enter=4000000"};
    for (const std::string& word : AsUser(Member, Member, std::to_string(Shared)))
        command.push_back(word);
    command.insert(command.end(), {MoneypatchProgram(), "500", shared + "/save.dat"});
    TStarted save(command);
    // The new file has its temporary name once the checks are done: the rename comes next.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!HoldsTemporaryFile(shared) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(HoldsTemporaryFile(shared)) << "the save never reached its rename";
    std::vector<std::string> swap = AsUser(Owner, Owner, std::to_string(Shared));
    swap.insert(swap.end(),
                {"sh", "-c", "mv \"$1\" \"$2\" && ln -s \"$3\" \"$1\"", "sh", shared, moved, mine});
    ASSERT_EQ(RunProgram(swap).first, 0) << "the other member could not swap the folder";

    EXPECT_EQ(save.Finish(), 0);
    const TSnapshot kept = Take(mine + "/save.dat");
    EXPECT_EQ(kept.Content, privateBytes) << "the private file was overwritten";
    EXPECT_EQ(kept.Gid, Member);
    EXPECT_EQ(kept.Mode & 07777, 0600u);
    Bytes patched = original;
    patched[10] = 0xFF, patched[11] = 0xE0, patched[12] = 0xF5, patched[13] = 0x05;
    EXPECT_EQ(ReadBytes(moved + "/save.dat"), patched) << "the save did not land where it was";
    EXPECT_EQ(EntriesIn(moved), std::vector<std::string>{"save.dat"});
    EXPECT_EQ(EntriesIn(mine), std::vector<std::string>{"save.dat"});
}

// The owner shares a save with one user through an access list entry; that user's backup
// must not open it to the user's own group, whether or not the owner's group could read it.
TEST(FileImageSharedBackup, ABackupOfASaveSharedByAnAccessListOpensItToNobodyElse) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to set up other users' files and run as them";
    for (const mode_t mode : {0600, 0640}) {
        SCOPED_TRACE(mode);
        TempFolder root;
        const std::string folder = root.File("saves");
        const std::string file = folder + "/save.dat";
        ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
        ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
        const Bytes original = SaveWith500();
        WriteBytes(file, original);
        ASSERT_EQ(chown(file.c_str(), Owner, Owner), 0);
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        ASSERT_NO_FATAL_FAILURE(Shell("setfacl -m u:" + std::to_string(Member) + ":rw " + file));

        std::vector<std::string> command = AsUser(Member, Member);
        command.insert(command.end(), {MoneypatchProgram(), "--backup", "500", file});
        const auto result = RunProgram(command);
        ASSERT_EQ(result.first, 0) << result.second;
        EXPECT_EQ(ReadBytes(file + ".bak"), original);

        // A member of the patching user's own group, who could never read the save.
        std::vector<std::string> read = AsUser(Stranger, Member);
        read.insert(read.end(), {"cat", file + ".bak"});
        EXPECT_NE(RunProgram(read).first, 0) << "the user's group can read the backup";
        std::vector<std::string> write = AsUser(Stranger, Member);
        write.insert(write.end(), {"sh", "-c", "echo x >>\"$1\"", "sh", file + ".bak"});
        EXPECT_NE(RunProgram(write).first, 0) << "the user's group can change the backup";
        EXPECT_EQ(ReadBytes(file + ".bak"), original);
        std::vector<std::string> own = AsUser(Member, Member);
        own.insert(own.end(), {"cat", file + ".bak"});
        EXPECT_EQ(RunProgram(own).first, 0) << "the user cannot read the own backup";
    }
}

} // namespace
