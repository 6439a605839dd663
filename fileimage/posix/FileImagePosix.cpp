#include "ContentHash.h"
#include "Errors.h"
#include "FileImage.h"
#include "FileIoPosix.h"
#include "FileLocksPosix.h"
#include "FilePlacePosix.h"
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

} // namespace

void TFileImage::LoadFromFile(const std::string& path) {
    Buffer.Allocate(0);
    Known.reset();
    const std::int64_t started = ClockNow();
    // Non-blocking, so that a FIFO or a device cannot stall the program before it is refused.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (!fd || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        RaiseCannotOpen(path);
    // Others may read meanwhile; a writer holding a lock of either kind keeps us out.
    if (!LockAgainstOthers(fd.Get(), TLockKind::Shared))
        RaiseCannotOpen(path);
    if (info.st_size > MaxImageSize)
        throw EFOpenError(FormatErrorMessage(SFTooLarge, path));

    const auto size = static_cast<std::size_t>(info.st_size);
    Buffer.Allocate(size);
    const auto bytes = Buffer.Bytes();
    TContentHash hash;
    bool complete = true;
    for (std::size_t at = 0; at < size && complete; at += ReadPiece) {
        const auto piece = bytes.subspan(at, std::min(ReadPiece, size - at));
        complete = ReadFully(fd.Get(), piece) == static_cast<ssize_t>(piece.size());
        hash.Add(piece);
    }
    std::uint8_t extra = 0;
    // A file that came up short, or grew while it was read, has no one true image.
    if (!complete || ReadFully(fd.Get(), {&extra, 1}) != 0) {
        Buffer.Allocate(0);
        throw EReadError(std::string(SReadError));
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
        RaiseCannotCreate(path);

    // The original is held, locked, until the save is done; a read-only file (no write bit
    // at all) is refused even for a user the system would let through.
    TOriginalFile original;
    UniqueFd fd = OpenForWriting(*place, original.Readable);
    original.Fd = fd.Get();
    if (!fd) {
        // A file the image was loaded from and that is gone now was deleted or renamed away
        // by someone else: writing the old image back would bring back what they removed.
        if (errno != ENOENT || loadedHere ||
            PutNewFile(*place, place->Name, TNewFileKind::Create, nullptr, Buffer.Bytes(), nullptr,
                       path) != TNewFileOutcome::Done)
            RaiseCannotCreate(path);
    } else {
        if (fstat(fd.Get(), &original.Info) != 0 || !S_ISREG(original.Info.st_mode) ||
            (original.Info.st_mode & 0222) == 0 ||
            !LockAgainstOthers(fd.Get(), TLockKind::Exclusive) ||
            fstat(fd.Get(), &original.Info) != 0)
            RaiseCannotCreate(path);
        // Nothing holds the file between the load and the save: another program may have saved
        // it meanwhile, or renamed a new file over it between our open and our lock. Writing
        // now would undo its save while it reports success.
        struct stat named {};
        if (fstatat(place->Folder.Get(), place->Name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            named.st_dev != original.Info.st_dev || named.st_ino != original.Info.st_ino)
            RaiseCannotCreate(path);
        if (loadedHere) {
            switch (CompareWithLoad(*Known, StateOf(original.Info))) {
            case TChangeVerdict::Unchanged:
                break;
            case TChangeVerdict::ReadAgain:
                if (!StillAsKnown(original, *Known, Buffer.Bytes()))
                    RaiseCannotCreate(path);
                break;
            case TChangeVerdict::OtherBytes:
                RaiseCannotCreate(path);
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
