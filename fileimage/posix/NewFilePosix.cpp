#include "ContentHash.h"
#include "Errors.h"
#include "FileAttributesPosix.h"
#include "FileIoPosix.h"
#include "InodeFlagsPosix.h"
#include "SaveRoutesPosix.h"
#include "TemporaryFilePosix.h"

#include <algorithm>
#include <cerrno>
#include <optional>

namespace moneypatch {
namespace {

// Pieces small enough to be hashed while the write has just brought them into the cache.
constexpr std::size_t HashedPiece = 1 << 20;

[[noreturn]] void WriteFailed() {
    throw EWriteError(std::string(SWriteError), SystemReason(errno));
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

void WriteBytes(int fd, std::span<const std::uint8_t> bytes, TContentHash* hash) {
    if (!hash) {
        if (!WriteFully(fd, bytes))
            WriteFailed();
        return;
    }
    for (std::size_t at = 0; at < bytes.size(); at += HashedPiece) {
        const auto piece = bytes.subspan(at, std::min(HashedPiece, bytes.size() - at));
        if (!WriteFully(fd, piece))
            WriteFailed();
        hash->Add(piece);
    }
}

// Fills the new file and makes it the original's double, in the order that keeps it all: the
// owner first, since giving a file away clears setuid and setgid; the inode flags while the
// file is empty; then the bytes, since a write clears set-id bits too, and file capabilities;
// then mode and attributes. False when it cannot stand in for the original.
bool FillAsDouble(int fd, const TOriginalFile& original, std::span<const std::uint8_t> bytes,
                  TContentHash* hash) {
    if (!TakeOnOwner(fd, original.Info))
        return false;
    const auto flags = UserFlagsOf(original.Fd);
    if (!flags || !TakeOnFlags(fd, *flags))
        return false;
    WriteBytes(fd, bytes, hash);
    return TakeOnModeAndAttributes(fd, original.Fd, original.Info);
}

// A backup keeps what it can of the original and gives nobody access the original did not.
bool FillAsBackup(int fd, const TOriginalFile& original, std::span<const std::uint8_t> bytes) {
    TakeOnOwnerOrGroup(fd, original.Info);
    if (const auto flags = UserFlagsOf(original.Fd))
        TakeOnFlags(fd, *flags);
    WriteBytes(fd, bytes, nullptr);
    return TakeOnWhatCanBeKept(fd, original.Fd, original.Info);
}

} // namespace

TNewFileOutcome PutNewFile(const TFilePlace& place, const std::string& name, TNewFileKind kind,
                           const TOriginalFile* original, std::span<const std::uint8_t> bytes,
                           TContentHash* hash, const std::string& path) {
    const int folder = place.Folder.Get();
    // A new save is the user's, as any new file; the others hold the original's bytes and
    // stay private until they have its permissions.
    const mode_t mode = kind == TNewFileKind::Create ? 0666 : 0600;
    std::optional<TemporaryFile> file;
    // An unnamed file that cannot be given a name (no /proc, a file system that refuses) is
    // no reason to fail: the same again with a named one.
    for (auto fileKind : {TemporaryFile::TKind::Unnamed, TemporaryFile::TKind::Named}) {
        const bool last = fileKind == TemporaryFile::TKind::Named;
        if (hash)
            hash->Reset();
        file.emplace(folder, fileKind, mode);
        if (!*file) {
            if (!last)
                continue;
            if (FolderRefusesNewFiles(errno))
                return TNewFileOutcome::NotHere;
            RaiseCannotCreate(path, SystemReason(errno));
        }
        switch (kind) {
        case TNewFileKind::Replace:
            if (!FillAsDouble(file->Get(), *original, bytes, hash))
                return TNewFileOutcome::NotHere;
            break;
        case TNewFileKind::Backup:
            if (!FillAsBackup(file->Get(), *original, bytes))
                RaiseCannotCreate(path, SystemReason(errno));
            break;
        case TNewFileKind::Create:
            WriteBytes(file->Get(), bytes, hash);
            break;
        }
        if (fsync(file->Get()) != 0)
            WriteFailed();

        if (kind == TNewFileKind::Create) {
            if (!file->TakeFreeName(name)) {
                if (errno == EEXIST)
                    return TNewFileOutcome::NameTaken;
                if (!last)
                    continue;
                RaiseCannotCreate(path, SystemReason(errno));
            }
        } else {
            // A first backup takes its name directly: nothing else is ever named.
            if (kind == TNewFileKind::Backup && file->TakeFreeName(name))
                break;
            if (!file->Link()) {
                if (!last)
                    continue;
                RaiseCannotCreate(path, SystemReason(errno));
            }
            if (!file->ReplaceName(name)) {
                if (FolderRefusesRename(errno))
                    return TNewFileOutcome::NotHere;
                RaiseCannotCreate(path, SystemReason(errno));
            }
        }
        break;
    }
    SyncFolder(place);
    return TNewFileOutcome::Done;
}

} // namespace moneypatch
