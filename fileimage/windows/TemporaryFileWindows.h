// A new file beside the one a save replaces.
#pragma once

#include "FileStateWindows.h"
#include "UniqueHandle.h"

#include <string>

namespace moneypatch {

// A free name in `folder` (\\?\ form), short so that the path stays near the original's
// length: "~mp" and six hexadecimal digits, then `extension`. Empty when none was found.
std::wstring FreeNameIn(const std::wstring& folder, const wchar_t* extension);

// Opened by us alone, with the right to delete it, and removed again (through that handle
// while it is open, else by its file ID, waiting out another program's hold) unless it is
// released once it took the original's place. Until it is complete it is marked for
// deletion: a kill then leaves nothing, and no other program can open it meanwhile.
class TTemporaryFile {
public:
    explicit TTemporaryFile(const std::wstring& folder);
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    ~TTemporaryFile();

    // False when the file could not be made; GetLastError says why.
    explicit operator bool() const { return static_cast<bool>(File); }
    HANDLE Get() const { return File.Get(); }
    const std::wstring& Name() const { return Path; }
    const TFileId& Id() const { return Identity; }

    // Takes over the original's hidden, system and archive marks.
    void SetAttributes(DWORD attributes);
    // The file is complete: it stays once the handle is closed, which a replace needs (it
    // opens the file sharing nothing). False when the mark could not be taken off.
    bool Close();
    // Renames the open file to `target` (\\?\ form), over a file there when `replace` is set
    // (retrying while that file is held), else only to a free name; the file is then no longer
    // ours to remove.
    bool MoveOver(const std::wstring& target, bool replace = true);
    // The file now stands under another name: no longer ours to remove.
    void Release() { Path.clear(); }

private:
    std::wstring Path;
    TFileId Identity;
    TUniqueHandle File;
};

} // namespace moneypatch
