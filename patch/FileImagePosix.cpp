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

} // namespace

void TFileImage::LoadFromFile(const std::string& path) {
    Buffer.Allocate(0);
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
}

void TFileImage::SaveToFile(const std::string& path) const {
    IgnoreFileSizeSignal();
    const std::string target = ReplacedPath(path);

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
        return;
    }
    if (fstat(fd.Get(), &original.Info) != 0 || !S_ISREG(original.Info.st_mode) ||
        (original.Info.st_mode & 0222) == 0 || !LockAgainstOthers(fd.Get(), TLockKind::Exclusive))
        RaiseCannotCreate(path);

    if (MayBeReplaced(original) && ReplaceThroughNewFile(target, &original, Buffer.Bytes(), path))
        return;
    WriteIntoOriginal(original, Buffer.Bytes());
}

} // namespace moneypatch
