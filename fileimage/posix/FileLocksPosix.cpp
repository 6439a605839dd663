#include "FileLocksPosix.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace moneypatch {

bool LockAgainstOthers(int fd, TLockKind kind) {
    const bool shared = kind == TLockKind::Shared;
    // Only EWOULDBLOCK is another program's lock; ENOLCK or EOPNOTSUPP mean there are no
    // locks on this file system to honour.
    if (flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return false;

    // Whole-file record lock owned by this open file description, so that it conflicts with
    // fcntl and lockf locks of other processes and not with anything else of ours.
    struct flock record {};
    record.l_type = shared ? F_RDLCK : F_WRLCK;
    record.l_whence = SEEK_SET;
    record.l_start = 0;
    record.l_len = 0;
    if (fcntl(fd, F_OFD_SETLK, &record) == 0)
        return true;
    // A kernel older than open file description locks: a lock of the process does as well
    // here, since the file is held through this one descriptor alone (closing any other
    // descriptor of the file would drop it).
    if (errno == EINVAL && fcntl(fd, F_SETLK, &record) == 0)
        return true;
    return errno != EAGAIN && errno != EACCES;
}

bool UnlockForOthers(int fd) {
    bool unlocked = flock(fd, LOCK_UN) == 0 || errno == ENOLCK || errno == EOPNOTSUPP;
    struct flock record {};
    record.l_type = F_UNLCK;
    record.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &record) != 0 &&
        !(errno == EINVAL && fcntl(fd, F_SETLK, &record) == 0))
        unlocked &= errno == ENOLCK || errno == EOPNOTSUPP;
    return unlocked;
}

} // namespace moneypatch
