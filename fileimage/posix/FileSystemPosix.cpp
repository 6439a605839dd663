#include "FileSystemPosix.h"

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

namespace moneypatch {
namespace {

// statfs's f_type for every file system in user space, and for XFS and btrfs.
constexpr long FuseMagic = 0x65735546;
constexpr long XfsMagic = 0x58465342;
constexpr long BtrfsMagic = 0x9123683E;

// True when the file system can be asked, and is one in user space. One that cannot be asked
// is taken for one.
bool InUserSpace(int fd) {
    struct statfs info {};
    return fstatfs(fd, &info) != 0 || static_cast<long>(info.f_type) == FuseMagic;
}

// The type the mount table gives the file system of the file open as `fd` ("fuse.sshfs"), or
// nothing when it cannot be told. Each line of the table: mount ID, parent ID, major:minor,
// root, mount point, options, optional fields, "-", then the type.
std::string MountTypeOf(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return {};
    const std::string device =
        std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, numbers;
        if (!(fields >> id >> parent >> numbers) || numbers != device)
            continue;
        const std::size_t separator = line.find(" - ");
        if (separator == std::string::npos)
            return {};
        std::istringstream rest(line.substr(separator + 3));
        std::string type;
        rest >> type;
        return type;
    }
    return {};
}

} // namespace

bool KeepsTimes(int fd) {
    return !InUserSpace(fd);
}

// sshfs: SFTP has no link counts to pass on, and the server's other clients take no part in
// this machine's locks.
constexpr std::string_view OverSsh = "fuse.sshfs";

bool TellsLinks(int fd) {
    if (!InUserSpace(fd))
        return true;
    // Where the type cannot be told, nothing is known.
    const std::string type = MountTypeOf(fd);
    return !type.empty() && type != OverSsh;
}

bool SharesBlocksLocally(int fd) {
    struct statfs info {};
    if (fstatfs(fd, &info) != 0)
        return false;
    const long type = static_cast<long>(info.f_type);
    return type == XfsMagic || type == BtrfsMagic;
}

bool SharedWithOtherMachines(int fd) {
    if (!InUserSpace(fd))
        return false;
    const std::string type = MountTypeOf(fd);
    return type.empty() || type == OverSsh;
}

} // namespace moneypatch
