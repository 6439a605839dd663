// The inode flags a user may set with chattr (no-dump, no-atime, no-copy-on-write, ...),
// which a new file standing in for the original must carry too.
#pragma once

#include <optional>

namespace moneypatch {

// The user-settable flags of the file open as `fd`; none where the file system keeps no
// flags; nothing when they cannot be read.
std::optional<int> UserFlagsOf(int fd);

// Gives the new, still empty file `copy` exactly the user-settable flags `flags` (some, such
// as no-copy-on-write, only take on an empty file), clearing any it took from its folder.
// True when it has them.
bool TakeOnFlags(int copy, int flags);

} // namespace moneypatch
