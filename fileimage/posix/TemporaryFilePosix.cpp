#include "TemporaryFilePosix.h"

#include "FileSystemPosix.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace moneypatch {
namespace {

constexpr int NameAttempts = 16;
constexpr std::string_view NamePrefix = ".moneypatch-";
constexpr std::string_view NameSuffix = ".tmp";

// A name this program gives its new files: the prefix, digits, the suffix.
bool IsOurName(std::string_view name) {
    if (name.size() <= NamePrefix.size() + NameSuffix.size() || !name.starts_with(NamePrefix) ||
        !name.ends_with(NameSuffix))
        return false;
    name.remove_prefix(NamePrefix.size());
    name.remove_suffix(NameSuffix.size());
    return name.find_first_not_of("0123456789") == std::string_view::npos;
}

// Taken without waiting: a file's writer keeps its lock until the file is closed.
bool LockExclusively(int fd) {
    return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// `name` in `folder` is still the file open as `fd`.
bool StillNamed(int folder, const std::string& name, int fd) {
    struct stat named {
    }, open{};
    return fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           fstat(fd, &open) == 0 && SameFile(named, open);
}

// Removes `name` if it is an abandoned file of ours: regular, this user's, and nobody's lock on
// it. The lock is held while it goes, and the name checked to be the file locked, so that a
// file another run has just made under it (and not yet locked) is never the one removed.
void RemoveIfAbandoned(int folder, const std::string& name) {
    TUniqueFd fd(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!fd || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
        !LockExclusively(fd.Get()))
        return;
    if (StillNamed(folder, name, fd.Get()))
        ::unlinkat(folder, name.c_str(), 0);
}

// renameat2 with RENAME_NOREPLACE, where the kernel and the file system have it.
int RenameNoReplace(int folder, const std::string& from, const std::string& to) {
#ifdef SYS_renameat2
    constexpr unsigned NoReplace = 1; // RENAME_NOREPLACE
    return static_cast<int>(
        ::syscall(SYS_renameat2, folder, from.c_str(), folder, to.c_str(), NoReplace));
#else
    errno = ENOSYS;
    return -1;
#endif
}

// Names the unnamed file `fd` as `name` in `folder`; EEXIST when the name is taken.
bool LinkUnnamed(int fd, int folder, const std::string& name) {
    // Through /proc, as any user may; without /proc only a privileged caller can name a
    // descriptor directly.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    return errno == ENOENT && ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

} // namespace

TTemporaryFile::TTemporaryFile(int folder, TKind kind, mode_t mode) : Folder(folder) {
    if (kind == TKind::Unnamed) {
        // Nobody else can reach it before it is locked.
        Fd = TUniqueFd(::openat(Folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
        if (Fd)
            LockExclusively(Fd.Get());
        return;
    }
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        std::string name = RandomName();
        Fd = TUniqueFd(::openat(Folder, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode));
        if (Fd && LockAndKeepName(name))
            return;
        if (Fd) {
            // Another run found it before it was locked, took it for an abandoned file and
            // removed it: it is no use under that name.
            Fd = TUniqueFd();
            continue;
        }
        if (errno != EEXIST)
            return;
    }
    errno = EEXIST;
}

// Locks the file just made as `name` and makes sure that it still has that name: until the
// lock is held, another run may take it for abandoned. Where the file system has no locks,
// no run takes any file for abandoned.
bool TTemporaryFile::LockAndKeepName(const std::string& name) {
    // Locked by another run already: it took the file for abandoned and removes it. Where the
    // file system has no locks, nobody can have taken it.
    if (!LockExclusively(Fd.Get()) && errno == EWOULDBLOCK)
        return false;
    // If not, never ours to remove: the name may be another file's by now.
    if (!StillNamed(Folder, name, Fd.Get()))
        return false;
    Name = name;
    OnSignal.emplace(Folder, Name);
    return true;
}

void TTemporaryFile::RemoveAbandoned(int folder) {
    // Other machines write there too, and this machine's locks do not reach them.
    if (SharedWithOtherMachines(folder))
        return;
    // A listing of its own, so that the folder's descriptor keeps its place untouched.
    TUniqueFd listed(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listed)
        return;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(listed.Get()), closedir);
    if (!dir)
        return;
    listed.Release(); // the listing closes it now
    while (const dirent* entry = readdir(dir.get())) {
        if (IsOurName(entry->d_name))
            RemoveIfAbandoned(folder, entry->d_name);
    }
}

TTemporaryFile::~TTemporaryFile() {
    if (!Name.empty())
        ::unlinkat(Folder, Name.c_str(), 0);
}

bool TTemporaryFile::TakeFreeName(const std::string& name) {
    if (Name.empty()) {
        return LinkUnnamed(Fd.Get(), Folder, name);
    }
    if (RenameNoReplace(Folder, Name, name) == 0) {
        Name.clear();
        OnSignal.reset();
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // No RENAME_NOREPLACE here: a second name, which a taken name refuses, then the first
    // one goes.
    if (::linkat(Folder, Name.c_str(), Folder, name.c_str(), 0) != 0)
        return false;
    ::unlinkat(Folder, Name.c_str(), 0);
    Name.clear();
    OnSignal.reset();
    return true;
}

bool TTemporaryFile::ReplaceName(const std::string& name) {
    if (::renameat(Folder, Name.c_str(), Folder, name.c_str()) != 0)
        return false;
    Name.clear();
    OnSignal.reset();
    return true;
}

bool TTemporaryFile::Link() {
    if (!Name.empty())
        return true;
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        std::string name = RandomName();
        if (LinkUnnamed(Fd.Get(), Folder, name)) {
            // Locked since it was made: no other run takes it for abandoned.
            Name = name;
            OnSignal.emplace(Folder, Name);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

std::string TTemporaryFile::RandomName() {
    static std::mt19937_64 generator{std::random_device{}()};
    return std::string(NamePrefix) + std::to_string(generator() % 1000000000000ull) +
           std::string(NameSuffix);
}

} // namespace moneypatch
