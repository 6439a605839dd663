// Runs the real moneypatch program as a separate process, through the shell, and collects
// its exit code and texts.
#pragma once

#include "TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace moneypatch::testing {

// The command's line for a file that does not exist: the message, then the system's words.
std::string NoSuchFileLine(const std::string& path);

struct TOutcome {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// How the shell starts the program; the defaults catch both outputs in files.
struct TRunSetup {
    // The shell's redirection of standard output instead (">/dev/full", ">&-"); Out then
    // stays empty.
    std::string StdoutRedirection;
    // The folder the program runs in, for relative file names.
    std::filesystem::path WorkingFolder;
    // Shell text put before the program ("ulimit -v 1000;").
    std::string Prefix;
};

inline TRunSetup InFolder(std::filesystem::path folder) {
    TRunSetup setup;
    setup.WorkingFolder = std::move(folder);
    return setup;
}
inline TRunSetup WithStdout(std::string redirection) {
    TRunSetup setup;
    setup.StdoutRedirection = std::move(redirection);
    return setup;
}
inline TRunSetup WithPrefix(std::string prefix) {
    TRunSetup setup;
    setup.Prefix = std::move(prefix);
    return setup;
}

// The two lines a usage error ends with; on Windows with no single quotes, which cmd would
// pass on as part of the command.
inline const std::string UsageLines = "Usage: moneypatch [OPTION]... AMOUNT FILE\n"
#ifdef _WIN32
                                      "Try moneypatch --help for more information.\n";
#else
                                      "Try 'moneypatch --help' for more information.\n";
#endif

// A run's output without the line a list starts with, the amount searched for ("Searching for
// 500 ($1F4):"), where there is one; what that line says is tested on its own.
std::string WithoutAmountLine(const std::string& out);

// `text` with every `what` in it replaced by `with`: the paths of a run put into its expected
// output.
std::string Replaced(std::string text, const std::string& what, const std::string& with);

// The four stored bytes of an amount, least significant first.
Bytes Stored(std::int32_t amount);
// The parts one after another.
Bytes Joined(std::initializer_list<Bytes> parts);

// Sets an environment variable for the programs run, or with an empty value removes it.
void SetEnvironment(const char* name, const std::string& value);

class MoneypatchCommand : public ::testing::Test {
protected:
    // The backup's settings of whoever runs the tests do not reach the program.
    MoneypatchCommand() {
        SetEnvironment("VERSION_CONTROL", "");
        SetEnvironment("SIMPLE_BACKUP_SUFFIX", "");
    }
    ~MoneypatchCommand() override {
        SetEnvironment("VERSION_CONTROL", "");
        SetEnvironment("SIMPLE_BACKUP_SUFFIX", "");
    }
    TOutcome Run(const std::vector<std::string>& arguments, const TRunSetup& setup = {});

    TempFolder Folder;
};

} // namespace moneypatch::testing
