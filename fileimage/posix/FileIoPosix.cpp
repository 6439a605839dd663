#include "FileIoPosix.h"

#include "FileLocksPosix.h"
#include "FileStatePosix.h"
#include "FileSystemPosix.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moneypatch {
namespace {

// The most one call moves. One write of a whole 64 MiB buffer into ext4's page cache was
// measured several times slower than the same bytes in calls of this size (350 ms against
// 70 to 140 ms).
constexpr std::size_t MostPerCall = std::size_t{1} << 20;

// `transfer(data, size, done)` moves up to `size` bytes and returns how many, 0 at the end of
// the file, or -1 with errno set.
template <typename Byte, typename Transfer>
ssize_t Fully(std::span<Byte> bytes, Transfer transfer) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t size = std::min(bytes.size() - done, MostPerCall);
        ssize_t moved = transfer(bytes.data() + done, size, done);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved < 0)
            return -1;
        if (moved == 0)
            break;
        done += static_cast<std::size_t>(moved);
    }
    return static_cast<ssize_t>(done);
}

} // namespace

ssize_t ReadFullyAt(int fd, std::span<std::uint8_t> buffer, off_t offset) {
    return Fully(buffer, [fd, offset](std::uint8_t* data, std::size_t size, std::size_t done) {
        return ::pread(fd, data, size, offset + static_cast<off_t>(done));
    });
}

bool WriteFully(int fd, std::span<const std::uint8_t> bytes) {
    return Fully(bytes, [fd](const std::uint8_t* data, std::size_t size, std::size_t) {
               return ::write(fd, data, size);
           }) == static_cast<ssize_t>(bytes.size());
}

bool WriteFullyAt(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
    return Fully(bytes, [fd, offset](const std::uint8_t* data, std::size_t size, std::size_t done) {
               return ::pwrite(fd, data, size, offset + static_cast<off_t>(done));
           }) == static_cast<ssize_t>(bytes.size());
}

std::string SystemReason(int error) {
    return std::strerror(error);
}

std::string LastSystemReason() {
    return SystemReason(errno);
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameIn(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

bool SamePath(const std::string& a, const std::string& b) {
    return a == b;
}

std::optional<std::size_t> TOpenFile::ReadAt(std::span<std::uint8_t> buffer,
                                             std::int64_t offset) const {
    const ssize_t got = ReadFullyAt(Fd, buffer, static_cast<off_t>(offset));
    if (got < 0)
        return std::nullopt;
    return static_cast<std::size_t>(got);
}

bool TOpenFile::WriteAt(std::span<const std::uint8_t> bytes, std::int64_t offset) {
    return WriteFullyAt(Fd, bytes, static_cast<off_t>(offset));
}

bool TOpenFile::Resize(std::int64_t size) {
    return ::ftruncate(Fd, static_cast<off_t>(size)) == 0;
}

bool TOpenFile::Sync() {
    return ::fsync(Fd) == 0;
}

bool TOpenFile::SetModifiedNow() {
    struct timespec times[2] = {{0, UTIME_OMIT}, {}};
    if (clock_gettime(CLOCK_REALTIME, &times[1]) != 0 || ::futimens(Fd, times) != 0)
        return false;
    // fusefat takes a modification time only together with an access time, and says it took
    // it either way: what the file shows now tells.
    struct stat info {};
    if (::fstat(Fd, &info) == 0 && info.st_mtim.tv_sec == times[1].tv_sec)
        return true;
    times[0] = times[1];
    return ::futimens(Fd, times) == 0;
}

std::optional<TFileState> StateOfOpenFile(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    TFileState state = StateOf(info);
    state.TimesKept = KeepsTimes(fd);
    return state;
}

std::optional<TFileState> TOpenFile::State() const {
    return StateOfOpenFile(Fd);
}

bool TOpenFile::LetOthersWrite() {
    return UnlockForOthers(Fd);
}

bool TOpenFile::CloneFrom(const TSystemFile& source) {
    const auto* from = dynamic_cast<const TOpenFile*>(&source);
    if (!from) {
        errno = EXDEV;
        return false;
    }
    return ::ioctl(Fd, FICLONE, from->Fd) == 0;
}

bool TOpenFile::CopyFrom(const TSystemFile& source, std::int64_t size) {
    const auto* from = dynamic_cast<const TOpenFile*>(&source);
    if (!from) {
        errno = EXDEV;
        return false;
    }
    loff_t in = 0;
    loff_t out = 0;
    while (in < size) {
        const ssize_t moved =
            ::copy_file_range(from->Fd, &in, Fd, &out, static_cast<std::size_t>(size - in), 0);
        if (moved < 0 && errno == EINTR)
            continue;
        // A source that ends early makes no whole copy.
        if (moved <= 0)
            return false;
    }
    return true;
}

} // namespace moneypatch
