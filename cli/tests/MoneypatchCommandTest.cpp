// Runs the real moneypatch program as a separate process and checks its exit codes, its
// texts and the file's bytes afterwards.
#include "TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

// moneypatch is built next to this test.
fs::path ProgramPath() {
#ifdef _WIN32
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path() / "moneypatch.exe";
#else
    return fs::read_symlink("/proc/self/exe").parent_path() / "moneypatch";
#endif
}

struct Outcome {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// The program's output, with Windows line ends read as plain ones.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string result = text.str();
    std::erase(result, '\r');
    return result;
}

// Quoted so the shell passes it unchanged ("$1F4" included); the tests pass no quote marks.
std::string Quote(const std::string& argument) {
#ifdef _WIN32
    const char mark = '"';
#else
    const char mark = '\'';
#endif
    std::string quoted(1, mark);
    quoted.append(argument).push_back(mark);
    return quoted;
}

class MoneypatchCommand : public ::testing::Test {
protected:
    Outcome Run(const std::vector<std::string>& arguments) {
        std::string command = Quote(Utf8(ProgramPath()));
        for (const auto& argument : arguments)
            command.append(" ").append(Quote(argument));
        const fs::path out = Folder.Path() / "stdout.txt", err = Folder.Path() / "stderr.txt";
        command.append(" > ").append(Quote(Utf8(out))).append(" 2> ").append(Quote(Utf8(err)));
#ifdef _WIN32
        // cmd.exe strips one pair of quotes around the whole line.
        command = Quote(command);
#endif
        Outcome outcome;
        int status = std::system(command.c_str());
#ifdef _WIN32
        outcome.ExitCode = status;
#else
        outcome.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
        outcome.Out = Slurp(out);
        outcome.Err = Slurp(err);
        fs::remove(out);
        fs::remove(err);
        return outcome;
    }

    TempFolder Folder;
};

TEST_F(MoneypatchCommand, FoundAmountIsReplacedAndReported) {
    const std::string path = Folder.File("save game.dat");
    WriteBytes(path, {1, 0xF4, 0x01, 0, 0, 0xF4, 0x01, 0, 0});
    Outcome outcome = Run({"500", path});
    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_EQ(outcome.Out, "Operation was a succes! Enjoy all the money given to you :-)\n");
    EXPECT_EQ(outcome.Err, "");
    EXPECT_EQ(ReadBytes(path), (Bytes{1, 0xFF, 0xE0, 0xF5, 0x05, 0xFF, 0xE0, 0xF5, 0x05}));
}

TEST_F(MoneypatchCommand, AmountsAreReadAsTheEntryReadsThem) {
    const std::string path = Folder.File("save.dat");
    for (const std::string amount : {"  500", "$1F4", "x1f4", "0X1F4", "+500"}) {
        WriteBytes(path, {0xF4, 0x01, 0, 0});
        EXPECT_EQ(Run({amount, path}).ExitCode, 0) << amount;
    }
    WriteBytes(path, {0xF9, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(Run({"-7", path}).ExitCode, 0) << "-7 is an amount, not an option";
    EXPECT_EQ(ReadBytes(path), (Bytes{0xFF, 0xE0, 0xF5, 0x05}));
}

TEST_F(MoneypatchCommand, AbsentAmountLeavesTheBytesAndSaysSo) {
    const std::string path = Folder.File("save.dat");
    const Bytes original = PatternBytes(4096, 7);
    WriteBytes(path, original);
    Outcome outcome = Run({"$7FFFFFFF", path});
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_EQ(outcome.Out, "The amount of money you specified is NOT present in the file!\n");
    EXPECT_EQ(ReadBytes(path), original);
}

TEST_F(MoneypatchCommand, ErrorsAreReportedAsTheWindowShowsThem) {
    const std::string path = Folder.File("save.dat");
    const Bytes original{0xF4, 0x01, 0, 0};
    WriteBytes(path, original);
    const std::string missing = Folder.File("missing.dat");

    struct Case {
        std::string Amount, File, Err;
    };
    const Case cases[] = {
        {"abc", path, "moneypatch: 'abc' is not a valid integer value.\n"},
        {"500 ", path, "moneypatch: '500 ' is not a valid integer value.\n"},
        {"", path, "moneypatch: '' is not a valid integer value.\n"},
        {"500", missing, "moneypatch: Cannot open file " + missing + ".\n"},
    };
    for (const Case& c : cases) {
        Outcome outcome = Run({c.Amount, c.File});
        EXPECT_EQ(outcome.ExitCode, 2) << c.Amount;
        EXPECT_EQ(outcome.Out, "") << c.Amount;
        EXPECT_EQ(outcome.Err, c.Err);
    }
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_FALSE(fs::exists(PathFromUtf8(missing)));
}

TEST_F(MoneypatchCommand, ReadOnlyFileIsACreateErrorAndStaysIntact) {
    const std::string path = Folder.File("save.dat");
    const Bytes original{0xF4, 0x01, 0, 0};
    WriteBytes(path, original);
    fs::permissions(PathFromUtf8(path), fs::perms::all, fs::perm_options::remove);
    fs::permissions(PathFromUtf8(path), fs::perms::owner_read, fs::perm_options::add);
    Outcome outcome = Run({"500", path});
    EXPECT_EQ(outcome.ExitCode, 2);
    EXPECT_EQ(outcome.Out, "");
    EXPECT_EQ(outcome.Err, "moneypatch: Cannot create file " + path + ".\n");
    EXPECT_EQ(ReadBytes(path), original);
}

TEST_F(MoneypatchCommand, WrongArgumentsGiveUsage) {
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{}, {"500"}, {"1", "2", "3"}}) {
        Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.ExitCode, 2);
        EXPECT_EQ(outcome.Out, "");
        EXPECT_EQ(outcome.Err.rfind("usage: moneypatch AMOUNT FILE", 0), 0u) << outcome.Err;
    }
    Outcome help = Run({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_EQ(help.Out.rfind("usage: moneypatch AMOUNT FILE", 0), 0u);
    EXPECT_EQ(help.Err, "");
}

} // namespace
