#include "Errors.h"
#include "FileIoPosix.h"
#include "FileLocksPosix.h"
#include "FileReasons.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace moneypatch {

std::unique_ptr<TSystemFile> OpenForLoad(const std::string& path) {
    // Non-blocking, so that a FIFO or a device cannot stall the program before it is refused.
    TUniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (!fd || fstat(fd.Get(), &info) != 0)
        RaiseCannotOpen(path, LastSystemReason());
    if (!S_ISREG(info.st_mode))
        RaiseCannotOpen(path, std::string(S_ISDIR(info.st_mode) ? SReasonFolder : SReasonNotAFile));
    // Others may read meanwhile; a writer holding a lock of either kind keeps us out.
    if (!LockAgainstOthers(fd.Get(), TLockKind::Shared))
        RaiseCannotOpen(path, std::string(SReasonLocked));
    return std::make_unique<TOpenFile>(std::move(fd));
}

} // namespace moneypatch
