#include "InodeFlagsPosix.h"

#include <cerrno>
#include <linux/fs.h>
#include <sys/ioctl.h>

namespace moneypatch {
namespace {

// What chattr lets the owner set. Append-only and immutable need privilege and keep the
// file from being opened for writing at all; extents and the like are the file system's.
constexpr int UserFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL |
                          FS_NOATIME_FL | FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOW_FL |
                          FS_NOCOMP_FL | FS_DAX_FL;

std::optional<int> AllFlagsOf(int fd) {
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
        return flags;
    // tmpfs before 6.0, FUSE, network file systems: no flags at all.
    if (errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS)
        return 0;
    return std::nullopt;
}

} // namespace

std::optional<int> UserFlagsOf(int fd) {
    const auto flags = AllFlagsOf(fd);
    if (!flags)
        return std::nullopt;
    return *flags & UserFlags;
}

bool TakeOnFlags(int copy, int flags) {
    const auto present = AllFlagsOf(copy);
    if (!present)
        return false;
    if ((*present & UserFlags) == flags)
        return true;
    int wanted = (*present & ~UserFlags) | flags;
    if (::ioctl(copy, FS_IOC_SETFLAGS, &wanted) != 0)
        return false;
    const auto now = UserFlagsOf(copy);
    return now && *now == flags;
}

} // namespace moneypatch
