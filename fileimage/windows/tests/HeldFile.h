// Another program holding a file for a while, as scanners, indexers and sync clients do:
// the hold_file helper, started beside the test program.
#pragma once

#include "UniqueHandle.h"

#include <string>
#include <windows.h>

namespace moneypatch::testing {

class THeldFile {
public:
    // Returns once the helper holds `path` (or has given up: Holding() is then false).
    THeldFile(const std::wstring& path, DWORD milliseconds);
    // Waits for the helper to let go and end.
    ~THeldFile();
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;

    bool Holding() const { return Held; }
    // Waits until the helper has let go.
    void WaitUntilReleased();

private:
    TUniqueHandle Process;
    bool Held = false;
};

} // namespace moneypatch::testing
