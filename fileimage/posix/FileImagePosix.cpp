#include "Errors.h"
#include "FileImage.h"
#include "FileIoPosix.h"
#include "FileLocksPosix.h"
#include "SaveRoutesPosix.h"
#include "UniqueFd.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>

namespace moneypatch {
namespace {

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

// Where the new bytes go: the file itself, or the target of a symbolic link, so that
// the link stays a link.
std::string ReplacedPath(const std::string& path) {
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr)
        RaiseCannotCreate(path);
    return resolved;
}

// Opens the file a save replaces, for reading too where the user may, so that only the
// changed bytes need writing if it comes to writing into it.
UniqueFd OpenForWriting(const std::string& target, bool& readable) {
    constexpr int flags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    UniqueFd fd(::open(target.c_str(), O_RDWR | flags));
    readable = static_cast<bool>(fd);
    if (!fd && errno == EACCES)
        fd = UniqueFd(::open(target.c_str(), O_WRONLY | flags));
    return fd;
}

// A new file may stand in for the original only if nothing ties the old one to others: a
// second name would go on holding the old bytes.
bool MayBeReplaced(const TOriginalFile& original) {
    return original.Info.st_nlink == 1;
}

// What tells one version of a file from another: which file it is, its size, the times every
// write and every rename over it changes, and its links.
TFileState StateOf(const struct stat& info) {
    TFileState state;
    state.Volume = static_cast<std::uint64_t>(info.st_dev);
    state.Index = static_cast<std::uint64_t>(info.st_ino);
    state.Size = static_cast<std::int64_t>(info.st_size);
    state.Modified = std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
    state.Changed = std::int64_t{info.st_ctim.tv_sec} * 1'000'000'000 + info.st_ctim.tv_nsec;
    state.Links = static_cast<std::uint64_t>(info.st_nlink);
    return state;
}

bool SameVersion(const TFileState& a, const TFileState& b) {
    return a.Volume == b.Volume && a.Index == b.Index && a.Size == b.Size &&
           a.Modified == b.Modified && a.Changed == b.Changed;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

void TFileImage::LoadFromFile(const std::string& path) {
    Buffer.Allocate(0);
    Known.reset();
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
    ssize_t got = ReadFully(fd.Get(), Buffer.Bytes());
    std::uint8_t extra = 0;
    // A file that came up short, or grew while it was read, has no one true image.
    if (got != static_cast<ssize_t>(size) || ReadFully(fd.Get(), {&extra, 1}) != 0) {
        Buffer.Allocate(0);
        throw EReadError(std::string(SReadError));
    }
    Known = TLoadedFile{path, StateOf(info), 0, 0};
}

void TFileImage::SaveToFile(const std::string& path) const {
    IgnoreFileSizeSignal();
    const std::string target = ReplacedPath(path);
    // The file now holds this image: a later save of it over the file is no lost update.
    const auto remember = [&] {
        struct stat info {};
        if (stat(target.c_str(), &info) == 0)
            Known = TLoadedFile{path, StateOf(info), 0, 0};
        else
            Known.reset();
    };

    // The original is held, locked, until the save is done; a read-only file (no write bit
    // at all) is refused even for a user the system would let through.
    TOriginalFile original;
    UniqueFd fd = OpenForWriting(target, original.Readable);
    original.Fd = fd.Get();
    if (!fd) {
        struct stat existing {};
        if (errno != ENOENT || lstat(target.c_str(), &existing) == 0 ||
            !ReplaceThroughNewFile(target, nullptr, Buffer.Bytes(), path))
            RaiseCannotCreate(path);
        remember();
        return;
    }
    if (fstat(fd.Get(), &original.Info) != 0 || !S_ISREG(original.Info.st_mode) ||
        (original.Info.st_mode & 0222) == 0 || !LockAgainstOthers(fd.Get(), TLockKind::Exclusive) ||
        fstat(fd.Get(), &original.Info) != 0)
        RaiseCannotCreate(path);
    // Nothing holds the file between the load and the save: another program may have saved
    // it meanwhile, or renamed a new file over it between our open and our lock. Writing
    // now would undo its save while it reports success.
    struct stat named {};
    if (stat(target.c_str(), &named) != 0 || !SameFile(named, original.Info) ||
        (Known && Known->Path == path && !SameVersion(Known->State, StateOf(original.Info))))
        RaiseCannotCreate(path);

    if (!MayBeReplaced(original) || !ReplaceThroughNewFile(target, &original, Buffer.Bytes(), path))
        WriteIntoOriginal(original, Buffer.Bytes());
    remember();
}

} // namespace moneypatch
