// What a new file made by a save holds: the bytes of the file an image was loaded from, with
// the image's changed runs over them, and how such a file is filled.
#pragma once

#include "ChangedRuns.h"
#include "LoadedFile.h"
#include "SystemFile.h"

#include <cstdint>
#include <string>

namespace moneypatch {

struct TImageContent {
    // The file the unchanged bytes are read from, as `Loaded` describes it; none for an image
    // of no file, which is empty.
    const TSystemFile* Source = nullptr;
    const TLoadedFile* Loaded = nullptr;
    std::int64_t Size = 0;
    // Null for the file's own bytes as loaded (a backup of it).
    const TChangedRuns* Changes = nullptr;
    // The save's path, for its messages.
    std::string Path;
};

// Fills `file`, new and empty, with `content`: a clone of the source where blocks can be
// shared (when `mayShare`, and the file is large enough to gain), else a copy the system
// makes, else the bytes read and written through one small buffer; then the changed runs
// over them. The copy must be the file as loaded: unchanged throughout by its times where they
// can be trusted, else read back and compared by its fingerprint. Raises EWriteError when the
// file cannot be written or the source read, and EFCreateError, naming `content.Path`, when
// the source is not the file that was loaded.
void WriteContent(TSystemFile& file, const TImageContent& content, bool mayShare);

} // namespace moneypatch
