// Puts a finished new file in place of the original with ReplaceFileW, which keeps the
// original's ACL, named streams, attributes and creation time, and settles every partial
// failure it documents into a whole state.
#pragma once

#include <string>
#include <windows.h>

namespace moneypatch {

enum class ReplaceOutcome {
    Replaced,        // the new file stands under the original's name; no backup is left
    OriginalInPlace, // the original is under its own name, unchanged; the new file still exists
    Failed,          // the original could not be put back: it is kept under the backup's name
};

// All paths in the \\?\ form, in one folder. The backup name is free when this is called.
ReplaceOutcome ReplaceKeepingIdentity(const std::wstring& replaced, const std::wstring& replacement,
                                      const std::wstring& backup);

// What ReplaceFileW leaves after failing with `error`, brought to a whole state: the move
// finished where the new file already took over the original's streams and attributes,
// otherwise the original back under its name.
ReplaceOutcome SettleFailedReplace(DWORD error, const std::wstring& replaced,
                                   const std::wstring& replacement, const std::wstring& backup);

} // namespace moneypatch
