// What the command says when a load or a save fails: the window's message word for word, then
// why, and after a failed save what became of it. The window's boxes show the message alone.
#include "MoneypatchProcess.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>
#endif

using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
// The expected line is worked out from the path, since the temporary folder is only known once the
// test runs. Expected is a plain function pointer, so its lambdas can capture nothing; Prepare may
// hold state.
struct TFailureCase {
    const char* What;
    // Makes the failure; returns the path to patch, or "" when it cannot be made here.
    std::function<std::string(TempFolder&)> Prepare;
    std::string (*Expected)(const std::string& path);
    std::string Prefix; // shell text before the program
};

// The name exists but is a directory, so the load is what fails, with the system's words for
// EISDIR.
std::string Folder_(TempFolder& folder) {
    fs::create_directory(folder.Path() / "slot");
    return folder.File("slot");
}

const TFailureCase FailureCases[] = {
    {"a file that does not exist", [](TempFolder& f) { return f.File("missing.sav"); },
     [](const std::string& p) { return NoSuchFileLine(p); }, ""},
    {"a folder", Folder_,
     [](const std::string& p) {
         return "moneypatch: Cannot open file " + p + ". (" + std::strerror(EISDIR) + ")";
     },
     ""},
    {"a file the user may not read",
     [](TempFolder& f) {
         const std::string path = f.File("private.sav");
         WriteBytes(path, {0xF4, 0x01, 0, 0});
         // Only the owner may read it. As root owns the file and the prefix runs the program as
         // user 4545, the open is refused; without root the user cannot be switched, so the case
         // gives up.
         fs::permissions(PathFromUtf8(path), fs::perms::owner_read | fs::perms::owner_write);
         return geteuid() == 0 ? path : "";
     },
     [](const std::string& p) {
         return "moneypatch: Cannot open file " + p + ". (" + std::strerror(EACCES) + ")";
     },
     "exec setpriv --reuid=4545 --regid=4545 --clear-groups -- "},
    {"a read-only file",
     [](TempFolder& f) {
         const std::string path = f.File("kept.sav");
         WriteBytes(path, {0xF4, 0x01, 0, 0});
         // This case runs for root too, whom permission bits do not stop from writing, so the
         // message has to come out the same there.
         fs::permissions(PathFromUtf8(path), fs::perms::owner_read);
         return path;
     },
     [](const std::string& p) {
         return "moneypatch: Cannot create file " + p +
                ". (the file is read-only; the save was not changed)";
     },
     ""},
    {"a full disk",
     [](TempFolder& f) -> std::string {
         const std::string disk = f.File("disk");
         fs::create_directory(PathFromUtf8(disk));
         // The save takes 40004 of the 65536 bytes, so it fits once but a second whole copy does
         // not.
         if (geteuid() != 0 || mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
             return "";
         WriteBytes(disk + "/slot.sav", Joined({Stored(500), Bytes(40000, 7)}));
         return disk + "/slot.sav";
     },
     [](const std::string& p) {
         return "moneypatch: Stream write error. (" + p + ": " + std::strerror(ENOSPC) +
                "; the save was not changed)";
     },
     ""},
};

TEST_F(MoneypatchCommand, FailuresSayWhyAndWhatBecameOfTheSave) {
    for (const TFailureCase& c : FailureCases) {
        SCOPED_TRACE(c.What);
        const std::string path = c.Prepare(Folder);
        if (path.empty())
            continue; // needs root here
        // Stays empty for a missing file or a folder, which have no content to compare afterwards.
        const Bytes before = fs::is_regular_file(PathFromUtf8(path)) ? ReadBytes(path) : Bytes{};
        const TOutcome outcome = Run({"500", path}, WithPrefix(c.Prefix));
        EXPECT_EQ(outcome.ExitCode, 2);
        EXPECT_EQ(outcome.Err, c.Expected(path) + "\n");
        if (!before.empty()) {
            EXPECT_EQ(ReadBytes(path), before) << "the save changed";
        }
        // The checks above are EXPECTs, which do not leave the loop, so the mount is taken off
        // even after a failed one. Otherwise the temporary folder could not be removed.
        if (std::string(c.What) == "a full disk")
            umount2(Folder.File("disk").c_str(), MNT_DETACH);
    }
}
#endif

} // namespace
