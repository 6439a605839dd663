// What the file system of an open file can be trusted to tell. File systems in user space
// differ: fusefat shows one time for every write, sshfs shows times cached from before a change
// on the server, and one link for every file whatever its names on the server.
#pragma once

namespace moneypatch {

// Whether the file system of the file open as `fd` keeps its times for certain.
bool KeepsTimes(int fd);

// Whether it tells how many names a file has; where it does not, a file may have others.
bool TellsLinks(int fd);

// Whether it is a file system of this machine's own disks that shares blocks between files
// (XFS, btrfs): a file's pages and times there are what its disk holds, where a network file
// system's may be cached from before another machine's change.
bool SharesBlocksLocally(int fd);

// Whether other machines reach its files too (a folder over ssh), where this machine's locks do
// not keep them out.
bool SharedWithOtherMachines(int fd);

} // namespace moneypatch
