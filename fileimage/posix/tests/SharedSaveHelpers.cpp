/*
 * Runs programs as child processes and records a file's state, so that tests can compare a save
 * before and after another user's run. AsUser yields only the leading words of a command; callers
 * append the program with its arguments and hand the whole to RunProgram. Shell goes through the
 * system's shell instead and turns a non-zero result into a fatal test failure.
 */
#include "SharedSaveHelpers.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace moneypatch::testing {
namespace {

std::map<std::string, std::string> AttributesOf(const std::string& path) {
    std::map<std::string, std::string> attributes;
    std::array<char, 4096> names{};
    ssize_t length = llistxattr(path.c_str(), names.data(), names.size());
    // The list holds names each ended by a zero byte: "user.a" and "user.b" give length 14 and
    // stops at 0 and 7. A failed call returns -1, so the loop never runs and the map stays empty.
    for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(std::strlen(&names[at])) + 1) {
        std::array<char, 4096> value{};
        ssize_t size = lgetxattr(path.c_str(), &names[at], value.data(), value.size());
        attributes[&names[at]] = std::string(value.data(), size < 0 ? 0 : size);
    }
    return attributes;
}

} // namespace

TSnapshot Take(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return {};
    return {ReadBytes(path), info.st_uid,   info.st_gid,       info.st_mode,
            info.st_ino,     info.st_nlink, AttributesOf(path)};
}

std::pair<int, std::string> RunProgram(const std::vector<std::string>& program) {
    int err[2];
    if (pipe(err) != 0)
        return {-1, "no pipe"};
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(err[1], 2);
        close(err[0]);
        std::vector<char*> argv;
        for (const auto& word : program)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The parent must drop its own write end, or the reads below would never meet the end of the
    // stream.
    close(err[1]);
    std::string text;
    char chunk[256];
    for (ssize_t got; (got = read(err[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(got));
    close(err[0]);
    int status = 0;
    // Waited for only once stderr is drained: a child blocked on a full pipe would never exit.
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

std::vector<std::string> AsUser(uid_t uid, gid_t gid, const std::string& groups) {
    return {"setpriv", "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid),
            groups.empty() ? "--clear-groups" : "--groups=" + groups, "--"};
}

void Shell(const std::string& command) {
    // The assertion leaves only this function; a caller stops as well only if it wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string MoneypatchProgram() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "moneypatch").string();
}

} // namespace moneypatch::testing
