// Puts a finished new file in place of the original with ReplaceFileW, which keeps the
// original's ACL, named streams, attributes and creation time, waits out another program's
// short hold on either file, and settles every partial failure into a whole state, judged
// by which file each name holds (file IDs), never by a name merely existing.
#pragma once

#include "FileStateWindows.h"
#include "UniqueHandle.h"

#include <string>
#include <windows.h>

namespace moneypatch {

enum class TReplaceOutcome {
    Replaced,        // the new file stands under the original's name; the original is removed
    OriginalInPlace, // the original is under its own name, unchanged; the new file still exists
    Failed,          // neither could be put under the name: both are kept where they are
};

// The three names (\\?\ form, one folder) and the two files a replace works with.
struct TReplaceParts {
    std::wstring Replaced, Replacement, Backup;
    TFileId Original, New;
    // The save's own handle on the original, with DELETE access, through which the original
    // is removed (and the handle closed) once it stands under the backup's name; without
    // one, or where that does not remove it, it is removed by its ID.
    TUniqueHandle* OriginalHandle = nullptr;
};

// The backup name is free when this is called.
TReplaceOutcome ReplaceKeepingIdentity(const TReplaceParts& parts);

// What ReplaceFileW leaves after failing with `error`, brought to a whole state: the move
// finished where the new file already took over the original's streams and attributes,
// otherwise the original back under its name.
TReplaceOutcome SettleFailedReplace(DWORD error, const TReplaceParts& parts);

// After Failed: where the original and the new file are, for the error the user sees.
std::wstring WhereTheFilesAre(const TReplaceParts& parts);

} // namespace moneypatch
