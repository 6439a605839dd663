// A save as a power cut during a write into it leaves it: the write's journal on disk and only
// some of the new bytes in the file.
#pragma once

#include "TempFolder.h"

#include <string>

namespace moneypatch::testing {

// Plans the write of `patched` into the save at `path`, keeps its journal where a save keeps
// it, and leaves the file with the new bytes before `keptUpTo` and the old ones after.
void CutOffSave(const std::string& path, const Bytes& patched, std::size_t keptUpTo);

// The journal's name beside the save at `path`.
std::string JournalBeside(const std::string& path);

} // namespace moneypatch::testing
