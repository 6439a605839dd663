#include "NewFilePosix.h"

#include "Errors.h"
#include "FileAttributesPosix.h"
#include "FileIoPosix.h"
#include "ImageContent.h"
#include "InodeFlagsPosix.h"
#include "TemporaryFilePosix.h"

#include <cerrno>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace moneypatch {
namespace {

// How naming a full, synced new file went.
enum class TNaming {
    Done,
    NameTaken,
    // The folder refuses the rename over the original.
    Refused,
    // The unnamed file cannot be named here (errno set): again with a named one.
    Failed,
    // Any other failure, errno set: nothing is tried again.
    Error,
};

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

// The new file's bytes: `content`, shared with the original's blocks where the file system can.
void WriteBytesOver(int fd, const TImageContent& content, bool mayShare) {
    TOpenFile file = TOpenFile::Borrowing(fd);
    WriteContent(file, content, mayShare);
}

// How PutNewFile went, and errno when the file could not stand in.
struct TPutOutcome {
    TNewFileOutcome Outcome;
    int Error = 0;
    // Which file was put under the name, when one was.
    std::optional<TFileState> Written = std::nullopt;
};

// The one way every new file is made: in `place`'s folder with `mode`, filled by `fill`
// (false, errno set: it cannot stand in), synced, then named by `name`, the folder synced
// after, once the files that killed runs left in the folder are gone. Unnamed first; where such a
// file cannot be made or named (no /proc, a file system without unnamed files), the same again with
// a named one. CannotStandIn, with errno, when the folder refuses the file or the rename, or
// `fill` fails.
TPutOutcome PutNewFile(const TFilePlace& place, mode_t mode,
                       const std::function<bool(int fd)>& fill,
                       const std::function<TNaming(TTemporaryFile&)>& name,
                       const std::string& path) {
    // What a killed run left here goes first: it would take the room this file needs.
    TTemporaryFile::RemoveAbandoned(place.Folder.Get());
    int error = 0;
    for (auto kind : {TTemporaryFile::TKind::Unnamed, TTemporaryFile::TKind::Named}) {
        TTemporaryFile file(place.Folder.Get(), kind, mode);
        if (!file) {
            error = errno;
            if (kind == TTemporaryFile::TKind::Named && FolderRefusesNewFiles(error))
                return {TNewFileOutcome::CannotStandIn, error};
            continue;
        }
        if (!fill(file.Get()))
            return {TNewFileOutcome::CannotStandIn, errno};
        if (fsync(file.Get()) != 0)
            throw EWriteError(std::string(SWriteError), LastSystemReason());
        const std::optional<TFileState> written = StateOfOpenFile(file.Get());
        switch (name(file)) {
        case TNaming::Done:
            SyncFolder(place);
            return {TNewFileOutcome::Done, 0, written};
        case TNaming::NameTaken:
            return {TNewFileOutcome::NameTaken};
        case TNaming::Refused:
            return {TNewFileOutcome::CannotStandIn, errno};
        case TNaming::Failed:
            error = errno;
            continue;
        case TNaming::Error:
            RaiseCannotCreate(path, LastSystemReason());
        }
    }
    // Neither kind of file could be made or named.
    RaiseCannotCreate(path, SystemReason(error));
}

// Moves the file over `name`, replacing what is there.
TNaming ReplaceName(TTemporaryFile& file, const std::string& name) {
    if (!file.Link())
        return TNaming::Failed;
    if (!file.ReplaceName(name))
        return FolderRefusesRename(errno) ? TNaming::Refused : TNaming::Error;
    return TNaming::Done;
}

} // namespace

TNewFileOutcome ReplaceThroughNewFile(const TFilePlace& place, const TOriginalFile& original,
                                      const TImageContent& content, const std::string& path,
                                      std::optional<TFileState>& written) {
    // The order that keeps it all: the owner first, since giving a file away clears setuid
    // and setgid; the inode flags while the file is empty; then the bytes, since a write
    // clears set-id bits too, and file capabilities; then mode and attributes.
    const auto fill = [&](int fd) {
        if (!TakeOnOwner(fd, original.Info))
            return false;
        const auto flags = UserFlagsOf(original.Fd);
        if (!flags || !TakeOnFlags(fd, *flags))
            return false;
        // A file system that takes no mode (fusefat) is found out before the bytes are
        // written, not after.
        if (fchmod(fd, 0600) != 0)
            return false;
        WriteBytesOver(fd, content, true);
        return TakeOnModeAndAttributes(fd, original.Fd, original.Info);
    };
    const auto name = [&](TTemporaryFile& file) { return ReplaceName(file, place.Name); };
    // Private until it has the original's permissions.
    const TPutOutcome put = PutNewFile(place, 0600, fill, name, path);
    written = put.Written;
    return put.Outcome;
}

TNewFileOutcome CreateNewFile(const TFilePlace& place, const TImageContent& content,
                              const std::string& path, std::optional<TFileState>& written) {
    // Another file's blocks are not shared: a new save is a file of its own.
    const auto fill = [&](int fd) {
        WriteBytesOver(fd, content, false);
        return true;
    };
    const auto name = [&](TTemporaryFile& file) {
        if (file.TakeFreeName(place.Name))
            return TNaming::Done;
        return errno == EEXIST ? TNaming::NameTaken : TNaming::Failed;
    };
    // A new save is the user's, as any new file.
    const TPutOutcome put = PutNewFile(place, 0666, fill, name, path);
    written = put.Written;
    if (put.Outcome == TNewFileOutcome::CannotStandIn)
        RaiseCannotCreate(path, SystemReason(put.Error));
    return put.Outcome;
}

void BackupThroughNewFile(const TFilePlace& place, const std::string& name,
                          const TOriginalFile& original, const TImageContent& content,
                          const std::string& path) {
    // A backup keeps what it can of the original and gives nobody access the original did not.
    const auto fill = [&](int fd) {
        TakeOnOwnerOrGroup(fd, original.Info);
        if (const auto flags = UserFlagsOf(original.Fd))
            TakeOnFlags(fd, *flags);
        WriteBytesOver(fd, content, true);
        return TakeOnWhatCanBeKept(fd, original.Fd, original.Info);
    };
    // A first backup takes its name directly. The name is replaced, never followed: a link
    // planted under it cannot send the save's bytes elsewhere.
    const auto naming = [&](TTemporaryFile& file) {
        if (file.TakeFreeName(name))
            return TNaming::Done;
        const TNaming replaced = ReplaceName(file, name);
        return replaced == TNaming::Refused ? TNaming::Error : replaced;
    };
    const TPutOutcome put = PutNewFile(place, 0600, fill, naming, path);
    if (put.Outcome != TNewFileOutcome::Done)
        throw EFCreateError(std::string(), SystemReason(put.Error));
}

} // namespace moneypatch
