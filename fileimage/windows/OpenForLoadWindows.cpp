#include "Errors.h"
#include "FileIoWindows.h"
#include "FileReasons.h"
#include "RetryWindows.h"
#include "WideText.h"

namespace moneypatch {

std::unique_ptr<TSystemFile> OpenForLoad(const std::string& path) {
    const std::wstring wide = ExtendedPath(WideFromUtf8(path));
    if (wide.empty())
        RaiseCannotOpen(path, LastSystemReason());
    // Others may read meanwhile, nobody may write.
    TUniqueHandle file = OpenWaiting(wide, GENERIC_READ, FILE_SHARE_READ);
    if (!file) {
        const DWORD error = GetLastError();
        // A folder cannot be opened as a file at all: access is denied, Windows says.
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY))
            RaiseCannotOpen(path, std::string(SReasonFolder));
        RaiseCannotOpen(path,
                        IsHeldByAnother(error) ? std::string(SReasonLocked) : SystemReason(error));
    }
    if (GetFileType(file.Get()) != FILE_TYPE_DISK)
        RaiseCannotOpen(path, std::string(SReasonNotAFile));
    return std::make_unique<TOpenFile>(std::move(file), wide);
}

} // namespace moneypatch
