// What a new file must take on from the original before it may stand in for it: owner and
// group, permission bits, and every extended attribute (POSIX access lists are stored as ones).
#pragma once

#include <sys/stat.h>

namespace moneypatch {

// Whether the file open as `fd` carries the Windows read-only mark, as an NTFS volume shared
// with Windows shows it through ntfs-3g: Windows refuses to write such a file, and so do we.
bool HasReadOnlyMark(int fd);

// Gives `copy` the owner and group of `original`. Without privilege the owner may not be
// given away, and some mounts fix the owner of every file; so the outcome is read back, not
// assumed. True when owner and group came out the same.
bool TakeOnOwner(int copy, const struct stat& original);

// Gives `copy` the permission bits of `original` (after the owner, which would clear setuid
// and setgid) and the extended attributes of the file open as `originalFd`, removing any that
// `copy` got from its folder and the original lacks. True when the copy ended up with
// exactly the original's owner, group, mode and attributes. A file system without extended
// attributes has none to keep.
bool TakeOnModeAndAttributes(int copy, int originalFd, const struct stat& original);

// For a copy that need not be an exact double (a backup): gives it the owner and group of
// `original` where this user may, else keeps at least the group where the user belongs to
// it.
void TakeOnOwnerOrGroup(int copy, const struct stat& original);

// For the same copy: the permission bits and every attribute that can be kept, then takes
// away whatever the copy's own owner or group would gain by them: where the group is not
// the original's, the group class gets nothing (in an access list, the owning group's entry;
// the named entries stay as the original had them); where owner or group differ, setuid and
// setgid go. False when that cannot be made sure of.
bool TakeOnWhatCanBeKept(int copy, int originalFd, const struct stat& original);

} // namespace moneypatch
