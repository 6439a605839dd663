#include "FileAttributesPosix.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace moneypatch {
namespace {

bool SameOwner(const struct stat& a, const struct stat& b) {
    return a.st_uid == b.st_uid && a.st_gid == b.st_gid;
}

// Reads a list or a value whose size is only known by asking; asks again if it grew in
// between. `read(buffer, size)` behaves as flistxattr/fgetxattr.
template <typename Read> std::optional<std::string> ReadSized(Read read) {
    for (;;) {
        ssize_t size = read(nullptr, 0);
        if (size <= 0)
            return size == 0 ? std::optional(std::string()) : std::nullopt;
        std::string buffer(static_cast<std::size_t>(size), '\0');
        ssize_t got = read(buffer.data(), buffer.size());
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0)
            return std::nullopt;
        buffer.resize(static_cast<std::size_t>(got));
        return buffer;
    }
}

// The names of the attributes of `fd`; empty where the file system keeps none, nothing when
// they cannot be listed.
std::optional<std::vector<std::string>> AttributeNames(int fd) {
    auto list =
        ReadSized([fd](char* buffer, std::size_t size) { return flistxattr(fd, buffer, size); });
    if (!list)
        return errno == ENOTSUP ? std::optional(std::vector<std::string>{}) : std::nullopt;
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list->size();) {
        std::size_t end = list->find('\0', at);
        if (end == std::string::npos)
            end = list->size();
        if (end > at)
            names.push_back(list->substr(at, end - at));
        at = end + 1;
    }
    return names;
}

std::optional<std::string> AttributeValue(int fd, const std::string& name) {
    return ReadSized([fd, &name](char* buffer, std::size_t size) {
        return fgetxattr(fd, name.c_str(), buffer, size);
    });
}

// An attribute the copy already holds with the same value (a security label given by the
// same policy) is left alone: setting it might need a privilege that keeping it does not.
bool CopyAttribute(int from, int to, const std::string& name) {
    auto value = AttributeValue(from, name);
    if (!value)
        return false;
    auto present = AttributeValue(to, name);
    return (present && *present == *value) ||
           fsetxattr(to, name.c_str(), value->data(), value->size(), 0) == 0;
}

} // namespace

bool TakeOnOwner(int copy, const struct stat& original) {
    struct stat now {};
    if (fstat(copy, &now) != 0)
        return false;
    if (SameOwner(now, original))
        return true;
    if (fchown(copy, original.st_uid, original.st_gid) != 0) {
        // Refused or ignored, the outcome is what is read back below.
    }
    return fstat(copy, &now) == 0 && SameOwner(now, original);
}

bool TakeOnModeAndAttributes(int copy, int originalFd, const struct stat& original) {
    if (fchmod(copy, original.st_mode & 07777) != 0)
        return false;

    auto wanted = AttributeNames(originalFd);
    auto present = AttributeNames(copy);
    if (!wanted || !present)
        return false;
    // A default access list of the folder, or a security label, that the original lacks.
    for (const std::string& name : *present)
        if (std::find(wanted->begin(), wanted->end(), name) == wanted->end() &&
            fremovexattr(copy, name.c_str()) != 0)
            return false;
    for (const std::string& name : *wanted)
        if (!CopyAttribute(originalFd, copy, name))
            return false;

    // An access list also sets the group bits, and may clear setgid: read back the result.
    struct stat now {};
    return fstat(copy, &now) == 0 && SameOwner(now, original) &&
           (now.st_mode & 07777) == (original.st_mode & 07777);
}

} // namespace moneypatch
