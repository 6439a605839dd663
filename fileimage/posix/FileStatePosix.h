// A file's state and the clock, as the change-since-load check compares them.
#pragma once

#include "LoadedFile.h"

#include <sys/stat.h>

namespace moneypatch {

// Which file it is, its size, the times every write and every rename over it changes, and its
// links.
TFileState StateOf(const struct stat& info);

// The system's clock, in the file times' unit.
std::int64_t ClockNow();

} // namespace moneypatch
