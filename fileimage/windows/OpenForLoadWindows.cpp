// Opening a save to load it on Windows.
#include "FileIoWindows.h"
#include "RetryWindows.h"
#include "WideText.h"

namespace moneypatch {

TStatus OpenForLoad(const std::string& path, std::unique_ptr<TSystemFile>& opened) {
    const std::wstring wide = ExtendedPath(WideFromUtf8(path));
    if (wide.empty())
        return Answered(TAnswer::Failed, LastSystemReason());
    // Others may read meanwhile, nobody may write.
    TUniqueHandle file = OpenWaiting(wide, GENERIC_READ, FILE_SHARE_READ);
    if (!file) {
        const DWORD error = GetLastError();
        // A folder cannot be opened as a file at all: access is denied, Windows says.
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return Answered(TAnswer::Folder);
        if (IsHeldByAnother(error))
            return Answered(TAnswer::Locked);
        return Answered(TAnswer::Failed, SystemReason(error));
    }
    if (GetFileType(file.Get()) != FILE_TYPE_DISK)
        return Answered(TAnswer::NotAFile);
    opened = std::make_unique<TOpenFile>(std::move(file), wide);
    return Done();
}

} // namespace moneypatch
