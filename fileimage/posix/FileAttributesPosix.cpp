#include "FileAttributesPosix.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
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

constexpr const char* AccessList = "system.posix_acl_access";

// The stored form of an access list: a version word, then entries of tag, permissions, id.
constexpr std::size_t AclHeader = 4;
constexpr std::size_t AclEntry = 8;
constexpr std::uint16_t AclGroupObject = 0x04;

// Takes every permission from the access list's owning-group entry, leaving the named
// entries and the mask as they are.
bool ClearOwningGroupEntry(int fd) {
    auto list = AttributeValue(fd, AccessList);
    if (!list || list->size() < AclHeader || (list->size() - AclHeader) % AclEntry != 0)
        return false;
    for (std::size_t at = AclHeader; at < list->size(); at += AclEntry) {
        const auto tag =
            static_cast<std::uint16_t>(static_cast<unsigned char>((*list)[at]) |
                                       static_cast<unsigned char>((*list)[at + 1]) << 8);
        if (tag == AclGroupObject)
            (*list)[at + 2] = (*list)[at + 3] = '\0';
    }
    return fsetxattr(fd, AccessList, list->data(), list->size(), 0) == 0;
}

bool HasAttribute(int fd, const char* name) {
    return fgetxattr(fd, name, nullptr, 0) >= 0;
}

// What ntfs-3g keeps of a Windows file as attributes it answers for but never lists: the
// Windows marks (hidden, system, archive) and the creation time.
constexpr const char* UnlistedAttributes[] = {"system.ntfs_attrib_be", "system.ntfs_crtime"};

// Copies those the original has; false when one of them cannot be given to the copy.
bool CopyUnlistedAttributes(int from, int to) {
    for (const char* name : UnlistedAttributes)
        if (HasAttribute(from, name) && !CopyAttribute(from, to, name))
            return false;
    return true;
}

} // namespace

bool HasReadOnlyMark(int fd) {
    // FILE_ATTRIBUTE_READONLY, in the last of four bytes, most significant first.
    unsigned char marks[4] = {};
    return fgetxattr(fd, "system.ntfs_attrib_be", marks, sizeof marks) ==
               static_cast<ssize_t>(sizeof marks) &&
           (marks[3] & 0x01) != 0;
}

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
    if (!CopyUnlistedAttributes(originalFd, copy))
        return false;

    // An access list also sets the group bits, and may clear setgid: read back the result.
    struct stat now {};
    return fstat(copy, &now) == 0 && SameOwner(now, original) &&
           (now.st_mode & 07777) == (original.st_mode & 07777);
}

void TakeOnOwnerOrGroup(int copy, const struct stat& original) {
    if (!TakeOnOwner(copy, original) &&
        fchown(copy, static_cast<uid_t>(-1), original.st_gid) != 0) {
        // The copy stays the user's own, in the user's group; TakeOnWhatCanBeKept makes up
        // for it.
    }
}

bool TakeOnWhatCanBeKept(int copy, int originalFd, const struct stat& original) {
    // Where the file system keeps no mode of a file's own (fusefat), every file has the
    // access its mount gives: the backup then has no more than the save.
    if (fchmod(copy, original.st_mode & 07777) != 0) {
        struct stat given {};
        return (errno == ENOSYS || errno == EOPNOTSUPP) && fstat(copy, &given) == 0 &&
               (given.st_mode & ~original.st_mode & 0777) == 0;
    }
    if (auto present = AttributeNames(copy)) {
        auto wanted = AttributeNames(originalFd);
        for (const std::string& name : *present)
            if (!wanted || std::find(wanted->begin(), wanted->end(), name) == wanted->end())
                fremovexattr(copy, name.c_str());
    }
    if (auto wanted = AttributeNames(originalFd))
        for (const std::string& name : *wanted)
            CopyAttribute(originalFd, copy, name); // what cannot be kept is not kept
    CopyUnlistedAttributes(originalFd, copy);

    struct stat now {};
    if (fstat(copy, &now) != 0)
        return false;
    const bool ownerKept = now.st_uid == original.st_uid;
    const bool groupKept = now.st_gid == original.st_gid;
    const bool listKept = HasAttribute(copy, AccessList);
    mode_t mode = now.st_mode & 07777;
    if (!ownerKept || !groupKept)
        mode &= ~mode_t{S_ISUID | S_ISGID};
    // Without the original's access list, the group bits stand for its mask, which granted
    // the named entries, not the group.
    if ((!groupKept && !listKept) || (!listKept && HasAttribute(originalFd, AccessList)))
        mode &= ~mode_t{S_IRWXG};
    // Members of the save's own group count as others now: they get no more than they had.
    if (!groupKept)
        mode &= ~mode_t{S_IRWXO} | ((original.st_mode & S_IRWXG) >> 3);
    if (mode != (now.st_mode & 07777) && fchmod(copy, mode) != 0)
        return false;
    if (!groupKept && listKept && !ClearOwningGroupEntry(copy))
        return false;
    return true;
}

} // namespace moneypatch
