// A file's state as the change-since-load check compares it.
#pragma once

#include "SystemFile.h"

#include <sys/stat.h>

namespace moneypatch {

// Which file it is, its size, the times every write and every rename over it changes, and its
// links.
TFileState StateOf(const struct stat& info);

} // namespace moneypatch
