// The conventions a shell user relies on: options and operands, --help and --version,
// lost output reported, and every failure ending with a message and exit code 2.
#include "MoneypatchProcess.h"

#include <regex>

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

using MoneypatchConventions = MoneypatchCommand;

const std::string Found = "Operation was a succes! Enjoy all the money given to you :-)\n";
const std::string Hint = UsageLines;
const Bytes Patched = Stored(99999999);

TEST_F(MoneypatchConventions, OptionsGoAnywhereBeforeDoubleDash) {
    struct TCase {
        std::vector<std::string> Arguments;
        Bytes Before, After;
        int ExitCode;
    };
    const TCase cases[] = {
        {{"500", "save.dat", "-n"}, Stored(500), Stored(500), 0},
        {{"500", "-q", "save.dat"}, Stored(500), Patched, 0},
        {{"--dry", "500", "save.dat"}, Stored(500), Stored(500), 0}, // an unambiguous prefix
        {{"-7", "save.dat"}, Stored(-7), Patched, 0},
        {{"--", "-7", "save.dat"}, Stored(-7), Patched, 0},
        {{"--was=-7", "--in=save.dat", "-7", "save.dat"}, Stored(-7), Patched, 0},
        {{"--was", "-7", "--in", "save.dat", "-7", "save.dat"}, Stored(-7), Patched, 0},
        // After "--", "-n" is a third operand.
        {{"--", "500", "save.dat", "-n"}, Stored(500), Stored(500), 2},
    };
    for (const TCase& c : cases) {
        WriteBytes(Folder.File("save.dat"), c.Before);
        TOutcome outcome = Run(c.Arguments, InFolder(Folder.Path()));
        EXPECT_EQ(outcome.ExitCode, c.ExitCode) << c.Arguments[0] << " " << c.Arguments[1];
        EXPECT_EQ(ReadBytes(Folder.File("save.dat")), c.After) << c.Arguments[0];
    }
}

TEST_F(MoneypatchConventions, DoubleDashLetsAFileNameStartWithADash) {
    const std::string name = "-odd-name.sav";
    WriteBytes(Folder.File(name), Stored(500));
    TOutcome refused = Run({"500", name}, InFolder(Folder.Path()));
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_EQ(refused.Err, "moneypatch: invalid option -- 'o'\n" + Hint);
    EXPECT_EQ(ReadBytes(Folder.File(name)), Stored(500));

    TOutcome outcome = Run({"--", "500", name}, InFolder(Folder.Path()));
    EXPECT_EQ(outcome.ExitCode, 0) << outcome.Err;
    EXPECT_EQ(outcome.Out, Found);
    EXPECT_EQ(ReadBytes(Folder.File(name)), Patched);
}

TEST_F(MoneypatchConventions, BadOptionsAreNamedAndNothingIsTouched) {
    const std::string path = Folder.File("save.dat");
    WriteBytes(path, Stored(500));
    struct TCase {
        std::vector<std::string> Arguments;
        std::string Err;
    };
    const TCase cases[] = {
        {{"--force", "500", path}, "moneypatch: unrecognized option '--force'\n" + Hint},
        {{"-x", "500", path}, "moneypatch: invalid option -- 'x'\n" + Hint},
        {{"-nz", "500", path}, "moneypatch: invalid option -- 'z'\n" + Hint},
        {{"500", path, "--dry-run=yes"},
         "moneypatch: option '--dry-run' doesn't allow an argument\n" + Hint},
        {{"500", path, "--suffix"}, "moneypatch: option '--suffix' requires an argument\n" + Hint},
        {{"--=", "500", path},
         "moneypatch: option '--' is ambiguous; possibilities: '--dry-run' '--verbose' '--to' "
         "'--all' '--backup' '--suffix' '--quiet' '--was' '--in' '--help' '--version'\n" +
             Hint},
    };
    for (const TCase& c : cases) {
        TOutcome outcome = Run(c.Arguments);
        EXPECT_EQ(outcome.ExitCode, 2) << c.Err;
        EXPECT_EQ(outcome.Out, "");
        EXPECT_EQ(outcome.Err, c.Err);
        EXPECT_EQ(ReadBytes(path), Stored(500));
        EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"save.dat"});
    }
}

// The help's commands are the ones the system's own shell takes: on Windows copy, not cp or mv,
// and no single quotes, which cmd passes on as part of the argument.
TEST_F(MoneypatchConventions, HelpSpeaksTheSystemsShell) {
    const std::string help = Run({"--help"}).Out;
#ifdef _WIN32
    const std::vector<std::string> wanted = {"\ncopy slot1.sav.bak slot1.sav\n",
                                             "\n  copy slot1.sav slot1-copy.sav ", "0x1F4"};
    const std::vector<std::string> unwanted = {"'$1F4'", "\nmv ", " cp "};
#else
    const std::vector<std::string> wanted = {"\nmv slot1.sav.bak slot1.sav\n",
                                             "\n  cp slot1.sav slot1-copy.sav ", "'$1F4'"};
    const std::vector<std::string> unwanted = {"\ncopy "};
#endif
    for (const std::string& text : wanted)
        EXPECT_NE(help.find(text), std::string::npos) << text;
    for (const std::string& text : unwanted)
        EXPECT_EQ(help.find(text), std::string::npos) << text;
}

TEST_F(MoneypatchConventions, HelpAndVersionGoToStandardOutput) {
    TOutcome help = Run({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_EQ(help.Err, "");
    EXPECT_EQ(help.Out.rfind("Usage: moneypatch [OPTION]... AMOUNT FILE\n", 0), 0u) << help.Out;
    EXPECT_NE(help.Out.find("\n  moneypatch -n --was 500 --in slot1-copy.sav 350 slot1.sav\n"),
              std::string::npos);
    // -h is --help, and either wins over what follows, as with getopt.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"-h"}, {"-n", "--help", "--bogus"}, {"500", "-qh"}}) {
        TOutcome again = Run(arguments);
        EXPECT_EQ(again.ExitCode, 0) << arguments[0];
        EXPECT_EQ(again.Out, help.Out) << arguments[0];
    }

    TOutcome version = Run({"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Err, "");
    EXPECT_TRUE(std::regex_match(
        version.Out,
        std::regex("moneypatch \\(Bramblecourt money patcher\\) [0-9]+\\.[0-9]+\\.[0-9]+\n"
                   "Copyright \\(C\\) 20[0-9][0-9] Bramblecourt money patcher contributors\n"
                   "License MIT: <https://opensource.org/licenses/MIT>\\.\n"
                   "This is free software: you are free to change and redistribute it\\.\n"
                   "There is NO WARRANTY, to the extent permitted by law\\.\n")))
        << version.Out;
}

#ifndef _WIN32

TEST_F(MoneypatchConventions, OutputThatCannotBeWrittenIsAnError) {
    const std::string path = Folder.File("save.dat");
    struct TCase {
        std::vector<std::string> Arguments;
        Bytes After; // the save is written before its message
    };
    const TCase cases[] = {
        {{"500", path}, Patched},
        {{"-n", "500", path}, Stored(500)},
        {{"--help"}, Stored(500)},
        {{"--version"}, Stored(500)},
    };
    for (const TCase& c : cases) {
        WriteBytes(path, Stored(500));
        TOutcome outcome = Run(c.Arguments, WithStdout(">/dev/full"));
        EXPECT_EQ(outcome.ExitCode, 2) << c.Arguments[0];
        EXPECT_EQ(outcome.Err, "moneypatch: write error: No space left on device\n");
        EXPECT_EQ(ReadBytes(path), c.After);
    }
}

TEST_F(MoneypatchConventions, ClosedStandardOutputFailsOnlyWhenSomethingWasMeantForIt) {
    const std::string path = Folder.File("save.dat");
    WriteBytes(path, Stored(500));
    TOutcome loud = Run({"--version"}, WithStdout(">&-"));
    EXPECT_EQ(loud.ExitCode, 2);
    EXPECT_EQ(loud.Err, "moneypatch: write error: Bad file descriptor\n");
    TOutcome quiet = Run({"-q", "500", path}, WithStdout(">&-"));
    EXPECT_EQ(quiet.ExitCode, 0) << quiet.Err;
    EXPECT_EQ(quiet.Err, "");
    EXPECT_EQ(ReadBytes(path), Patched);
}

// Standard output is a pipe whose reader has already gone; SIGPIPE is left at its default,
// as a shell leaves it, so the program has to set it aside itself.
TEST_F(MoneypatchConventions, ClosedPipeIsAWriteErrorNotASilentDeath) {
    const std::string path = Folder.File("save.dat"), err = Folder.File("stderr.txt");
    WriteBytes(path, Stored(500));
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[0]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    const std::string program =
        Utf8(fs::read_symlink("/proc/self/exe").parent_path() / "moneypatch");
    std::vector<std::string> arguments{program, "-n", "500", path};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ), 0);
    close(pipeEnds[1]);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(ReadBytes(err), ([] {
                  const std::string text = "moneypatch: write error: Broken pipe\n";
                  return Bytes(text.begin(), text.end());
              }()));
    EXPECT_EQ(ReadBytes(path), Stored(500));
}

// Enough memory for the image, not for the list of its 8 Mi offsets that a listing save
// keeps until it has saved: the failure comes from the standard library (an allocation, or a
// thread that cannot be started), and still ends with a message and exit code 2, after the
// load and before anything but the amount is printed, and nothing is written.
// A sanitized program reserves more address space than the limits these tests set, and
// cannot start under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_AN_ADDRESS_SPACE_LIMIT() GTEST_SKIP() << "sanitized build"
#else
#define SKIP_UNDER_AN_ADDRESS_SPACE_LIMIT() (void)0
#endif

TEST_F(MoneypatchConventions, RunningOutOfMemoryEndsWithAMessage) {
    SKIP_UNDER_AN_ADDRESS_SPACE_LIMIT();
    const std::string path = Folder.File("zeros.dat");
    const Bytes zeros(32u << 20, 0);
    WriteBytes(path, zeros);
    TOutcome outcome = Run({"-v", "--all", "0", path}, WithPrefix("ulimit -v 70000; "));
    EXPECT_EQ(outcome.ExitCode, 2);
    EXPECT_EQ(outcome.Out, "Searching for 0 ($0):\n");
    EXPECT_TRUE(std::regex_match(
        outcome.Err, std::regex("moneypatch: (out of memory|unexpected failure: .+)\n")))
        << outcome.Err;
    EXPECT_TRUE(ReadBytes(path) == zeros);
}

// A dry run prints each offset as it is found and keeps none: all 8 Mi of them are listed in
// the memory that cannot hold their list (as the case above shows).
TEST_F(MoneypatchConventions, DryRunKeepsNoListOfOffsets) {
    SKIP_UNDER_AN_ADDRESS_SPACE_LIMIT();
    const std::string path = Folder.File("zeros.dat");
    const Bytes zeros(32u << 20, 0);
    WriteBytes(path, zeros);
    TRunSetup setup = WithPrefix("ulimit -v 70000; ");
    setup.StdoutRedirection = ">/dev/null";
    TOutcome outcome = Run({"-n", "--all", "0", path}, setup);
    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_EQ(outcome.Err, "");
    EXPECT_TRUE(ReadBytes(path) == zeros);
}

// A narrowed save only counts its replacements: 8 Mi of them fit in the memory of the save
// and its older copy.
TEST_F(MoneypatchConventions, NarrowedSaveKeepsNoListOfOffsets) {
    SKIP_UNDER_AN_ADDRESS_SPACE_LIMIT();
    const std::string path = Folder.File("zeros.dat"), older = Folder.File("older.dat");
    const Bytes zeros(32u << 20, 0);
    WriteBytes(path, zeros);
    WriteBytes(older, zeros);
    TOutcome outcome =
        Run({"--all", "--was", "0", "--in", older, "0", path}, WithPrefix("ulimit -v 90000; "));
    EXPECT_EQ(outcome.ExitCode, 0) << outcome.Err;
    EXPECT_EQ(outcome.Out, Found);
    Bytes patched;
    patched.reserve(zeros.size());
    while (patched.size() < zeros.size())
        patched.insert(patched.end(), Patched.begin(), Patched.end());
    EXPECT_TRUE(ReadBytes(path) == patched);
}

#endif

} // namespace
