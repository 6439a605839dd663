/*
 * Helpers for tests that drive moneypatch from outside. Run builds one shell command line from the
 * program's path and the quoted arguments, sends both outputs to files in the fixture's folder,
 * waits for the shell, then reads the files back and deletes them. The remaining functions build
 * what a test compares with: byte strings for amounts, the system's own error wording, and texts
 * trimmed or filled in. Platform differences are settled here, so the tests can mostly expect one
 * text.
 */
#include "MoneypatchProcess.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <cstdlib>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace fs = std::filesystem;

namespace moneypatch::testing {
namespace {

// moneypatch is built next to the tests.
fs::path ProgramPath() {
#ifdef _WIN32
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path() / "moneypatch.exe";
#else
    // Resolved from the running test binary, so the folder the tests are started in does not
    // matter.
    return fs::read_symlink("/proc/self/exe").parent_path() / "moneypatch";
#endif
}

// The program's output, with Windows line ends read as plain ones.
std::string Slurp(const fs::path& path) {
    // A file that cannot be opened gives an empty string, which Run relies on when standard output
    // was redirected elsewhere.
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

} // namespace

Bytes Stored(std::int32_t amount) {
    // Unsigned, so negative amounts shift as plain bit patterns; 500 (0x1F4) gives F4 01 00 00.
    const auto bits = static_cast<std::uint32_t>(amount);
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    if (value.empty())
        unsetenv(name);
    else
        setenv(name, value.c_str(), 1);
#endif
}

TOutcome MoneypatchCommand::Run(const std::vector<std::string>& arguments, const TRunSetup& setup) {
    std::string command = setup.Prefix + Quote(Utf8(ProgramPath()));
    for (const auto& argument : arguments)
        command.append(" ").append(Quote(argument));
    const fs::path out = Folder.Path() / "stdout.txt", err = Folder.Path() / "stderr.txt";
    // A caller's redirection goes in unquoted, since the shell has to interpret it.
    const std::string outRedirection =
        setup.StdoutRedirection.empty() ? "> " + Quote(Utf8(out)) : setup.StdoutRedirection;
    command.append(" ").append(outRedirection).append(" 2> ").append(Quote(Utf8(err)));
    if (!setup.WorkingFolder.empty()) {
#ifdef _WIN32
        command = "cd /d " + Quote(Utf8(setup.WorkingFolder)) + " && " + command;
#else
        command = "cd " + Quote(Utf8(setup.WorkingFolder)) + " && " + command;
#endif
    }
#ifdef _WIN32
    // cmd.exe strips one pair of quotes around the whole line.
    command = Quote(command);
#endif
    TOutcome outcome;
    const int status = std::system(command.c_str());
#ifdef _WIN32
    outcome.ExitCode = status;
#else
    // A shell ended by a signal has no exit code and is reported as -1.
    outcome.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    outcome.Out = Slurp(out);
    outcome.Err = Slurp(err);
    // Removed so that a test counting the folder's entries sees only its own files; a missing file
    // is no error here.
    fs::remove(out);
    fs::remove(err);
    return outcome;
}

std::string NoSuchFileLine(const std::string& path) {
#ifdef _WIN32
    // ERROR_FILE_NOT_FOUND, in the words this system gives it.
    std::string reason = std::system_category().message(2);
    // The system's message may end in a full stop and line break, which would land before the
    // closing bracket.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == '.' || reason.back() == ' '))
        reason.pop_back();
#else
    const std::string reason = std::strerror(ENOENT);
#endif
    return "moneypatch: Cannot open file " + path + ". (" + reason + ")";
}

std::string WithoutAmountLine(const std::string& out) {
    // "Searching for 500 ($1F4):\nrest" gives "rest"; with no line end, nothing is left.
    if (!out.starts_with("Searching for "))
        return out;
    const std::size_t end = out.find('\n');
    return end == std::string::npos ? std::string() : out.substr(end + 1);
}

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
    // The search resumes after the inserted text, so a path that itself contains "SAVE" is not
    // replaced again.
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

} // namespace moneypatch::testing
