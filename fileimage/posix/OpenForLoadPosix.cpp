// Opening a save to load it on POSIX.
#include "FileIoPosix.h"
#include "FileLocksPosix.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace moneypatch {

TStatus OpenForLoad(const std::string& path, std::unique_ptr<TSystemFile>& file) {
    // Non-blocking, so that a FIFO or a device cannot stall the program before it is refused.
    TUniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (!fd || fstat(fd.Get(), &info) != 0)
        return Answered(TAnswer::Failed, LastSystemReason());
    if (!S_ISREG(info.st_mode))
        return Answered(S_ISDIR(info.st_mode) ? TAnswer::Folder : TAnswer::NotAFile);
    // Others may read meanwhile; a writer holding a lock of either kind keeps us out.
    if (!LockAgainstOthers(fd.Get(), TLockKind::Shared))
        return Answered(TAnswer::Locked);
    file = std::make_unique<TOpenFile>(std::move(fd));
    return Done();
}

} // namespace moneypatch
