// The locks other programs take on a file: BSD flock and POSIX record locks. On Linux the two
// kinds do not see each other, so a file is locked against us when either kind conflicts.
#pragma once

namespace moneypatch {

enum class TLockKind {
    Shared,   // for reading: only another program's write lock conflicts
    Exclusive // for writing: any lock of another program conflicts
};

// Takes both kinds of lock on `fd` (opened for reading for a shared lock, for writing for an
// exclusive one), held until the descriptor is closed. False when another program holds a
// conflicting lock; a file system that keeps no locks counts as unlocked, not as locked.
bool LockAgainstOthers(int fd, TLockKind kind);

// Gives up both locks `fd` holds, the file staying open.
bool UnlockForOthers(int fd);

} // namespace moneypatch
