#include "Errors.h"
#include "FileAttributesPosix.h"
#include "FileIoPosix.h"
#include "SaveRoutesPosix.h"
#include "TemporaryFilePosix.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>

namespace moneypatch {
namespace {

[[noreturn]] void WriteFailed() {
    throw EWriteError(std::string(SWriteError));
}

// The folder may not take a new file from this user, or is mounted read-only with the file
// mounted writable in it. A full disk is not one of these: it is reported, not worked around
// by writing into the original.
bool FolderRefusesNewFiles(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// The original may not be renamed over here: a sticky folder and another user's file, or a
// file mounted over its own name.
bool FolderRefusesRename(int error) {
    return error == EACCES || error == EPERM || error == EBUSY || error == EXDEV;
}

// Fills the new file and makes it the original's double, in the order that keeps it all: the
// owner first, since giving a file away clears setuid and setgid; then the bytes, since a
// write clears them too, and file capabilities; then mode and attributes; then fsync, so that
// all of it is on disk before the rename makes it the save. False when it cannot stand in.
bool Prepare(int fd, const TOriginalFile* original, std::span<const std::uint8_t> bytes) {
    if (original && !TakeOnOwner(fd, original->Info))
        return false;
    if (!WriteFully(fd, bytes))
        WriteFailed();
    if (original) {
        if (!TakeOnModeAndAttributes(fd, original->Fd, original->Info))
            return false;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        if (fchmod(fd, 0666 & ~mask) != 0)
            return false;
    }
    if (fsync(fd) != 0)
        WriteFailed();
    return true;
}

} // namespace

bool ReplaceThroughNewFile(const std::string& target, const TOriginalFile* original,
                           std::span<const std::uint8_t> bytes, const std::string& path) {
    const std::string folder = FolderOf(target);
    std::optional<TemporaryFile> file;
    // An unnamed file that cannot be given a name (no /proc, a file system that refuses)
    // is no reason to fail: the same again with a named one.
    for (auto kind : {TemporaryFile::TKind::Unnamed, TemporaryFile::TKind::Named}) {
        file.emplace(folder, kind);
        if (!*file) {
            if (kind == TemporaryFile::TKind::Unnamed)
                continue;
            if (FolderRefusesNewFiles(errno))
                return false;
            RaiseCannotCreate(path);
        }
        if (!Prepare(file->Get(), original, bytes))
            return false;
        if (file->Link())
            break;
        if (kind == TemporaryFile::TKind::Named)
            RaiseCannotCreate(path);
    }
    if (!file->RenameOver(target)) {
        if (FolderRefusesRename(errno))
            return false;
        RaiseCannotCreate(path);
    }

    // Make the rename itself durable; the new file is in place whatever this reports.
    UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd && fsync(folderFd.Get()) != 0) {
        // Some file systems cannot sync a folder; the file is replaced all the same.
    }
    return true;
}

} // namespace moneypatch
