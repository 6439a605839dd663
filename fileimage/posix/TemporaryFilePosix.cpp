#include "TemporaryFilePosix.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace moneypatch {
namespace {

constexpr int NameAttempts = 16;

} // namespace

TemporaryFile::TemporaryFile(std::string folder, TKind kind) : Folder(std::move(folder)) {
    if (kind == TKind::Unnamed) {
        Fd = UniqueFd(::open(Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        return;
    }
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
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

TemporaryFile::~TemporaryFile() {
    if (!Name.empty())
        ::unlink(Name.c_str());
}

bool TemporaryFile::Link() {
    if (!Name.empty())
        return true;
    // Through /proc, as any user may; without /proc only a privileged caller can name a
    // descriptor directly.
    const std::string self = "/proc/self/fd/" + std::to_string(Fd.Get());
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        std::string name = RandomName();
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno == ENOENT &&
             ::linkat(Fd.Get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
            Name = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool TemporaryFile::RenameOver(const std::string& target) {
    if (::rename(Name.c_str(), target.c_str()) != 0)
        return false;
    Name.clear();
    return true;
}

std::string TemporaryFile::RandomName() const {
    static std::mt19937_64 generator{std::random_device{}()};
    return Folder + "/.moneypatch-" + std::to_string(generator() % 1000000000000ull) + ".tmp";
}

} // namespace moneypatch
