// A file's state as the change-since-load check compares it.
#pragma once

#include "SystemFile.h"

#include <sys/stat.h>

namespace moneypatch {

// Which file it is, its size, the times every write and every rename over it changes, and its
// links.
TFileState StateOf(const struct stat& info);

// Whether the file system of the file open as `fd` keeps its times for certain. File systems
// in user space do not, as a rule: fusefat shows one time for every write, sshfs times cached
// from before a change on the server.
bool KeepsTimes(int fd);

} // namespace moneypatch
