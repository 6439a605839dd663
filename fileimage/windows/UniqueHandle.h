// Owns a Windows file handle and closes it when it goes out of scope.
#pragma once

#include <utility>
#include <windows.h>

namespace moneypatch {

class TUniqueHandle {
public:
    TUniqueHandle() = default;
    explicit TUniqueHandle(HANDLE handle) : Handle(handle) {}
    TUniqueHandle(TUniqueHandle&& other) noexcept
        : Handle(std::exchange(other.Handle, INVALID_HANDLE_VALUE)) {}
    TUniqueHandle& operator=(TUniqueHandle&& other) noexcept {
        // The source is emptied before Reset runs, so moving an object onto itself finds nothing
        // to close and gets its handle back.
        Reset(std::exchange(other.Handle, INVALID_HANDLE_VALUE));
        return *this;
    }
    ~TUniqueHandle() { Reset(); }

    HANDLE Get() const { return Handle; }
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, other calls as null; both count as
    // empty and are not closed.
    explicit operator bool() const { return Handle != INVALID_HANDLE_VALUE && Handle != nullptr; }
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (*this)
            CloseHandle(Handle);
        Handle = handle;
    }

private:
    HANDLE Handle = INVALID_HANDLE_VALUE;
};

} // namespace moneypatch
