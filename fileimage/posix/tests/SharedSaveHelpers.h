// What the tests of saves by other users share: the users, a snapshot of what a save must
// keep, and running a program to its end.
#pragma once

#include "TempFolder.h"

#include <map>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace moneypatch::testing {

// Numeric ids, so that the tests need no accounts of their own.
constexpr uid_t Owner = 4242;
constexpr uid_t Member = 4343; // the user who runs the patch
constexpr gid_t Shared = 4444; // a group both belong to
constexpr uid_t Stranger = 4545;

// What a save must keep about a file, besides the bytes it changes.
struct TSnapshot {
    Bytes Content;
    uid_t Uid = 0;
    gid_t Gid = 0;
    mode_t Mode = 0;
    ino_t Inode = 0;
    nlink_t Links = 0;
    std::map<std::string, std::string> Attributes; // access lists included
};

TSnapshot Take(const std::string& path);

// Runs `program` with stdout discarded; returns the exit code and what went to stderr.
std::pair<int, std::string> RunProgram(const std::vector<std::string>& program);

// The command words that run the rest as `uid` with group `gid` and no others (or `groups`).
std::vector<std::string> AsUser(uid_t uid, gid_t gid, const std::string& groups = "");

void Shell(const std::string& command);

// The moneypatch program beside the test program.
std::string MoneypatchProgram();

} // namespace moneypatch::testing
