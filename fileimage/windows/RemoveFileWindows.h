// Removing the save's own files (its new file, the original under the backup name) so that
// nothing of a save is left in the folder, even where another program holds one for a while.
#pragma once

#include "FileStateWindows.h"

#include <string>
#include <windows.h>

namespace moneypatch {

// Marks the file for deletion through `file`, which must have DELETE access; the file goes
// once the handle is closed, and nobody can open it meanwhile.
bool RemoveThroughHandle(HANDLE file);
// Sets or clears that mark, once.
bool MarkForDeletion(HANDLE file, bool remove);

// Removes the file under `path` (\\?\ form) if it still is `id`, retrying while another
// program holds it. True when the name no longer holds that file.
bool RemoveIfStill(const std::wstring& path, const TFileId& id);

// For a file held longer than the retries last: a thread of its own removes it as soon as
// its holder lets go, and the program's end waits for that, up to a minute.
void RemoveWhenFree(const std::wstring& path, const TFileId& id);

// RemoveIfStill, and RemoveWhenFree when that is refused: the one way the save drops a file.
void Remove(const std::wstring& path, const TFileId& id);

} // namespace moneypatch
