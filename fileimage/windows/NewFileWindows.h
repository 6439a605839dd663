// The new files a save makes on Windows: opened by us alone and marked for deletion until they
// are complete, so that a failure or a kill before they take a name leaves nothing; each
// taking on from the file it comes after what its role asks.
#pragma once

#include "FileStateWindows.h"
#include "NewFile.h"
#include "UniqueHandle.h"

#include <memory>
#include <optional>
#include <string>
#include <windows.h>

namespace moneypatch {

// The file a new file comes after; nothing of it for a new save.
struct TWindowsOriginal {
    // The save, open at least for READ_CONTROL: the backup takes on its access list.
    HANDLE File = nullptr;
    // The save's own handle, with read, write and delete access, which a replace closes once
    // the original is gone.
    TUniqueHandle* Writable = nullptr;
    std::optional<TFileId> Id;
    DWORD Attributes = INVALID_FILE_ATTRIBUTES;
};

// The one kind of new file Windows has here.
inline int NewFileKindsWindows() {
    return 1;
}

// A new file for `role` in the folder of `target` (\\?\ form), the name it is to take. A
// stand-in is put over the original with ReplaceFileW, which keeps the original's access list,
// streams, attributes and creation time. Refused where the folder takes no new file.
TStatus MakeNewFileWindows(const std::wstring& target, TNewFileRole role,
                           const TWindowsOriginal& original, std::unique_ptr<TNewFile>& made);

} // namespace moneypatch
