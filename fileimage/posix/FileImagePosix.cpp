#include "ContentHash.h"
#include "Errors.h"
#include "FileImage.h"
#include "FileIoPosix.h"
#include "FileLocksPosix.h"
#include "FilePlacePosix.h"
#include "FileReasons.h"
#include "FileStatePosix.h"
#include "SaveRoutesPosix.h"
#include "UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace moneypatch {
namespace {

// Pieces small enough to be hashed while the read has just brought them into the cache.
constexpr std::size_t ReadPiece = 1 << 20;

// A write past the file-size limit must come back as an error to report, not a signal
// that ends the program with the temporary file still on disk.
void IgnoreFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGXFSZ, SIG_IGN);
    });
}

// Opens the save in its folder, for reading too where the user may, so that only the changed
// bytes need writing if it comes to writing into it. Never through a link: the place was
// resolved once, and a link that appeared since is not followed.
UniqueFd OpenForWriting(const TFilePlace& place, bool& readable) {
    constexpr int flags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
    const int folder = place.Folder.Get();
    UniqueFd fd(::openat(folder, place.Name.c_str(), O_RDWR | flags));
    readable = static_cast<bool>(fd);
    if (!fd && errno == EACCES)
        fd = UniqueFd(::openat(folder, place.Name.c_str(), O_WRONLY | flags));
    return fd;
}

// Reads the whole file again, under the save's lock, piece by piece: `same(at, piece)` says
// whether each piece is as expected, and the file must end where expected.
template <typename Same> bool ReadsBackAs(const TOriginalFile& original, off_t size, Same same) {
    if (!original.Readable || original.Info.st_size != size)
        return false;
    std::vector<std::uint8_t> piece(
        std::min<std::size_t>(ReadPiece, static_cast<std::size_t>(std::max<off_t>(size, 1))));
    for (off_t at = 0; at < size;) {
        const auto want =
            static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(piece.size()), size - at));
        if (ReadFullyAt(original.Fd, {piece.data(), want}, at) != static_cast<ssize_t>(want) ||
            !same(static_cast<std::size_t>(at), std::span<const std::uint8_t>(piece.data(), want)))
            return false;
        at += static_cast<off_t>(want);
    }
    return true;
}

// Whether the file still holds the bytes the image was loaded from (their fingerprint), or,
// for a file this image saved itself, the image's own bytes: writing them again loses nothing.
bool StillAsKnown(const TOriginalFile& original, const TLoadedFile& known,
                  std::span<const std::uint8_t> image) {
    if (!known.Hashed)
        return ReadsBackAs(original, static_cast<off_t>(image.size()),
                           [&](std::size_t at, std::span<const std::uint8_t> piece) {
                               return std::equal(piece.begin(), piece.end(), image.begin() + at);
                           });
    TContentHash hash;
    return ReadsBackAs(original, original.Info.st_size,
                       [&](std::size_t, std::span<const std::uint8_t> piece) {
                           hash.Add(piece);
                           return true;
                       }) &&
           hash.Value() == known.Hash;
}

// Why the save cannot be opened for writing: a file with no write bit is read-only, whatever
// the system said.
std::string WhyNotWritable(const TFilePlace& place, int error) {
    struct stat info {};
    if (fstatat(place.Folder.Get(), place.Name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0)
            return std::string(SReasonReadOnly);
        if (S_ISLNK(info.st_mode))
            return std::string(SReasonNewName);
    }
    return SystemReason(error);
}

} // namespace

void TFileImage::LoadFromFile(const std::string& path) {
    Buffer.Allocate(0);
    Known.reset();
    const std::int64_t started = ClockNow();
    // Non-blocking, so that a FIFO or a device cannot stall the program before it is refused.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (!fd || fstat(fd.Get(), &info) != 0)
        RaiseCannotOpen(path, SystemReason(errno));
    if (!S_ISREG(info.st_mode))
        RaiseCannotOpen(path, S_ISDIR(info.st_mode) ? SystemReason(EISDIR)
                                                    : std::string(SReasonNotAFile));
    // Others may read meanwhile; a writer holding a lock of either kind keeps us out.
    if (!LockAgainstOthers(fd.Get(), TLockKind::Shared))
        RaiseCannotOpen(path, std::string(SReasonLocked));
    if (info.st_size > MaxImageSize)
        throw EFOpenError(FormatErrorMessage(SFTooLarge, path));

    const auto size = static_cast<std::size_t>(info.st_size);
    Buffer.Allocate(size);
    const auto bytes = Buffer.Bytes();
    TContentHash hash;
    bool complete = true;
    int error = 0;
    for (std::size_t at = 0; at < size && complete; at += ReadPiece) {
        const auto piece = bytes.subspan(at, std::min(ReadPiece, size - at));
        const ssize_t got = ReadFully(fd.Get(), piece);
        error = got < 0 ? errno : 0;
        complete = got == static_cast<ssize_t>(piece.size());
        hash.Add(piece);
    }
    std::uint8_t extra = 0;
    // A file that came up short, or grew while it was read, has no one true image.
    if (complete) {
        const ssize_t more = ReadFully(fd.Get(), {&extra, 1});
        error = more < 0 ? errno : 0;
        complete = more == 0;
    }
    if (!complete) {
        Buffer.Allocate(0);
        throw EReadError(std::string(SReadError),
                         error ? SystemReason(error) : std::string(SReasonResized));
    }
    Known = TLoadedFile{path, StateOf(info), started, hash.Value()};
}

void TFileImage::SaveToFile(const std::string& path) const {
    IgnoreFileSizeSignal();
    const std::int64_t started = ClockNow();
    const bool loadedHere = Known && Known->Path == path;
    // The folder is opened once; from here on the file is reached only through it.
    const std::optional<TFilePlace> place = OpenPlaceOf(path);
    if (!place)
        RaiseCannotCreate(path, SystemReason(errno));

    // The original is held, locked, until the save is done; a read-only file (no write bit
    // at all) is refused even for a user the system would let through.
    TOriginalFile original;
    UniqueFd fd = OpenForWriting(*place, original.Readable);
    original.Fd = fd.Get();
    if (!fd) {
        // A file the image was loaded from and that is gone now was deleted or renamed away
        // by someone else: writing the old image back would bring back what they removed.
        const int error = errno;
        if (error != ENOENT)
            RaiseCannotCreate(path, WhyNotWritable(*place, error));
        if (loadedHere)
            RaiseCannotCreate(path, std::string(SReasonGone));
        switch (PutNewFile(*place, place->Name, TNewFileKind::Create, nullptr, Buffer.Bytes(),
                           nullptr, path)) {
        case TNewFileOutcome::Done:
            break;
        case TNewFileOutcome::NameTaken:
            RaiseCannotCreate(path, std::string(SReasonNewName));
        case TNewFileOutcome::NotHere:
            RaiseCannotCreate(path, SystemReason(EACCES));
        }
    } else {
        if (fstat(fd.Get(), &original.Info) != 0)
            RaiseCannotCreate(path, SystemReason(errno));
        if (!S_ISREG(original.Info.st_mode))
            RaiseCannotCreate(path, std::string(SReasonNotAFile));
        if ((original.Info.st_mode & 0222) == 0)
            RaiseCannotCreate(path, std::string(SReasonReadOnly));
        if (!LockAgainstOthers(fd.Get(), TLockKind::Exclusive))
            RaiseCannotCreate(path, std::string(SReasonLocked));
        if (fstat(fd.Get(), &original.Info) != 0)
            RaiseCannotCreate(path, SystemReason(errno));
        // Nothing holds the file between the load and the save: another program may have saved
        // it meanwhile, or renamed a new file over it between our open and our lock. Writing
        // now would undo its save while it reports success.
        struct stat named {};
        if (fstatat(place->Folder.Get(), place->Name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            named.st_dev != original.Info.st_dev || named.st_ino != original.Info.st_ino)
            RaiseCannotCreate(path, std::string(SReasonChanged));
        if (loadedHere) {
            switch (CompareWithLoad(*Known, StateOf(original.Info))) {
            case TChangeVerdict::Unchanged:
                break;
            case TChangeVerdict::ReadAgain:
                if (!StillAsKnown(original, *Known, Buffer.Bytes()))
                    RaiseCannotCreate(path, std::string(SReasonChanged));
                break;
            case TChangeVerdict::OtherBytes:
                RaiseCannotCreate(path, std::string(SReasonChanged));
            }
        }
        const bool replaced = original.Info.st_nlink == 1 &&
                              PutNewFile(*place, place->Name, TNewFileKind::Replace, &original,
                                         Buffer.Bytes(), nullptr, path) == TNewFileOutcome::Done;
        // A second name would go on holding the old bytes under a new file.
        if (!replaced)
            WriteIntoOriginal(original, Buffer.Bytes());
    }

    // The file now holds this image: a later save of it over the file is no lost update.
    struct stat now {};
    if (fstatat(place->Folder.Get(), place->Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0)
        Known = TLoadedFile{path, StateOf(now), started, 0, false};
    else
        Known.reset();
}

} // namespace moneypatch
