// A folder journals are kept in on POSIX, reached through a descriptor already open.
#pragma once

#include "FilePlacePosix.h"
#include "JournalFolder.h"

#include <memory>
#include <string>

namespace moneypatch {

// The folder open in `place`, its descriptor duplicated; `path` names it to the player. Null
// when the descriptor cannot be duplicated.
std::unique_ptr<TJournalFolder> JournalFolderIn(const TFilePlace& place, std::string path);

} // namespace moneypatch
