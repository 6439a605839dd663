#include "RetryWindows.h"

namespace moneypatch {
namespace {

// About two seconds in all: short first pauses for the common hold of a few milliseconds,
// then longer ones, as Git for Windows waits for its renames and deletes.
constexpr DWORD Pauses[] = {1, 2, 5, 10, 20, 40, 80, 120, 160, 200, 250, 300, 350, 450};

} // namespace

bool IsPassingHold(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_ACCESS_DENIED;
}

bool IsHeldByAnother(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

bool RetryWhileHeld(const std::function<bool()>& attempt,
                    const std::function<bool()>& stillExpected,
                    const std::function<bool(DWORD)>& isHold) {
    for (DWORD pause : Pauses) {
        if (attempt())
            return true;
        const DWORD error = GetLastError();
        if (!isHold(error))
            return false;
        Sleep(pause);
        if (stillExpected && !stillExpected()) {
            SetLastError(error);
            return false;
        }
    }
    return attempt();
}

TUniqueHandle OpenWaiting(const std::wstring& path, DWORD access, DWORD share) {
    TUniqueHandle file;
    RetryWhileHeld(
        [&] {
            file = TUniqueHandle(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
            return static_cast<bool>(file);
        },
        [&] {
            // A name that holds a file now: worth waiting for while another program holds it.
            const DWORD attributes = GetFileAttributesW(path.c_str());
            return attributes != INVALID_FILE_ATTRIBUTES &&
                   !(attributes & FILE_ATTRIBUTE_DIRECTORY);
        });
    return file;
}

} // namespace moneypatch
