#include "Errors.h"
#include "FileImage.h"
#include "UniqueFd.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>

namespace moneypatch {
namespace {

[[noreturn]] void WriteFailed() {
    throw EWriteError(std::string(SWriteError));
}

// Reads until `buffer` is full or the file ends; returns how much was read, or -1.
ssize_t ReadFully(int fd, std::uint8_t* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = ::read(fd, buffer + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

bool WriteFully(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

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

// Keeping the owner needs privilege; without it the new file simply becomes the caller's.
void KeepOwner(int fd, const struct stat& original) {
    if (fchown(fd, original.st_uid, original.st_gid) != 0) {
        // Not a failure of the save.
    }
}

std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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

// A new file in `folder`, readable only by its owner until it replaces the original.
// Unnamed where the file system allows it, so that nothing is left behind if the program
// dies before the bytes are complete; it gets a name only just before the rename.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string folder) : Folder(std::move(folder)) {
        Fd = UniqueFd(::open(Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (!Fd)
            CreateNamed();
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!Name.empty())
            ::unlink(Name.c_str());
    }

    explicit operator bool() const { return static_cast<bool>(Fd); }
    int Get() const { return Fd.Get(); }

    // Gives the file a name in its folder (if it has none yet); false on failure.
    bool Link() {
        if (!Name.empty())
            return true;
        std::string self = "/proc/self/fd/" + std::to_string(Fd.Get());
        for (int attempt = 0; attempt < 16; ++attempt) {
            std::string name = RandomName();
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                Name = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    // Moves the file over `target`; afterwards it is no longer ours to remove.
    bool RenameOver(const std::string& target) {
        if (::rename(Name.c_str(), target.c_str()) != 0)
            return false;
        Name.clear();
        return true;
    }

private:
    std::string RandomName() const {
        static std::mt19937_64 generator{std::random_device{}()};
        return Folder + "/.moneypatch-" + std::to_string(generator() % 1000000000000ull) + ".tmp";
    }

    void CreateNamed() {
        for (int attempt = 0; attempt < 16; ++attempt) {
            std::string name = RandomName();
            Fd = UniqueFd(::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
            if (Fd) {
                Name = name;
                return;
            }
            if (errno != EEXIST)
                return;
        }
    }

    std::string Folder;
    std::string Name;
    UniqueFd Fd;
};

} // namespace

void TFileImage::LoadFromFile(const std::string& path) {
    Buffer.Allocate(0);
    // Non-blocking, so that a FIFO or a device cannot stall the program before it is refused.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (!fd || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        RaiseCannotOpen(path);
    // Others may read meanwhile; a writer holding an exclusive lock keeps us out.
    if (flock(fd.Get(), LOCK_SH | LOCK_NB) != 0)
        RaiseCannotOpen(path);
    if (info.st_size > MaxImageSize)
        throw EFOpenError(FormatErrorMessage(SFTooLarge, path));

    const auto size = static_cast<std::size_t>(info.st_size);
    Buffer.Allocate(size);
    ssize_t got = ReadFully(fd.Get(), Buffer.Bytes().data(), size);
    std::uint8_t extra = 0;
    // A file that came up short, or grew while it was read, has no one true image.
    if (got != static_cast<ssize_t>(size) || ReadFully(fd.Get(), &extra, 1) != 0) {
        Buffer.Allocate(0);
        throw EReadError(std::string(SReadError));
    }
}

void TFileImage::SaveToFile(const std::string& path) const {
    IgnoreFileSizeSignal();
    std::string target = ReplacedPath(path);

    // The original is held, locked, until its replacement is in place; a read-only file
    // (no write bit at all) is refused even for a user the system would let through.
    UniqueFd original(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (original) {
        if (fstat(original.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
            (info.st_mode & 0222) == 0 || flock(original.Get(), LOCK_EX | LOCK_NB) != 0)
            RaiseCannotCreate(path);
    } else {
        struct stat existing {};
        if (errno != ENOENT || lstat(target.c_str(), &existing) == 0)
            RaiseCannotCreate(path);
        mode_t mask = umask(0);
        umask(mask);
        info.st_mode = 0666 & ~mask;
        info.st_uid = static_cast<uid_t>(-1);
        info.st_gid = static_cast<gid_t>(-1);
    }

    TemporaryFile temporary(FolderOf(target));
    if (!temporary)
        RaiseCannotCreate(path);
    if (!WriteFully(temporary.Get(), Buffer.Bytes()) || fsync(temporary.Get()) != 0)
        WriteFailed();
    if (fchmod(temporary.Get(), info.st_mode & 07777) != 0)
        RaiseCannotCreate(path);
    KeepOwner(temporary.Get(), info);
    if (!temporary.Link() || !temporary.RenameOver(target))
        RaiseCannotCreate(path);

    // Make the rename itself durable; the new file is in place whatever this reports.
    UniqueFd folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder && fsync(folder.Get()) != 0) {
        // Some file systems cannot sync a folder; the file is replaced all the same.
    }
}

} // namespace moneypatch
