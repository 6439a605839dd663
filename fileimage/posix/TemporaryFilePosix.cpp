#include "TemporaryFilePosix.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/syscall.h>
#include <unistd.h>

namespace moneypatch {
namespace {

constexpr int NameAttempts = 16;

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

TemporaryFile::TemporaryFile(int folder, TKind kind, mode_t mode) : Folder(folder) {
    if (kind == TKind::Unnamed) {
        Fd = UniqueFd(::openat(Folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        return;
    }
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        std::string name = RandomName();
        Fd =
            UniqueFd(::openat(Folder, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode));
        if (Fd) {
            Name = name;
            OnSignal.emplace(Folder, Name);
            return;
        }
        if (errno != EEXIST)
            return;
    }
}

TemporaryFile::~TemporaryFile() {
    if (!Name.empty())
        ::unlinkat(Folder, Name.c_str(), 0);
}

bool TemporaryFile::TakeFreeName(const std::string& name) {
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

bool TemporaryFile::ReplaceName(const std::string& name) {
    if (!Link())
        return false;
    if (::renameat(Folder, Name.c_str(), Folder, name.c_str()) != 0)
        return false;
    Name.clear();
    OnSignal.reset();
    return true;
}

bool TemporaryFile::Link() {
    if (!Name.empty())
        return true;
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        std::string name = RandomName();
        if (LinkUnnamed(Fd.Get(), Folder, name)) {
            Name = name;
            OnSignal.emplace(Folder, Name);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

std::string TemporaryFile::RandomName() const {
    static std::mt19937_64 generator{std::random_device{}()};
    return ".moneypatch-" + std::to_string(generator() % 1000000000000ull) + ".tmp";
}

} // namespace moneypatch
