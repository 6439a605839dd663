// A folder journals are kept in on Windows.
#pragma once

#include "JournalFolder.h"

#include <memory>
#include <string>

namespace moneypatch {

// The folder `folder` (\\?\ form).
std::unique_ptr<TJournalFolder> JournalFolderIn(std::wstring folder);

} // namespace moneypatch
