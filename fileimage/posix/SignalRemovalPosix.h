// A save's own named file, removed if Ctrl+C, TERM or HUP ends the program while it has its
// name: where the file system offers no unnamed files, the new file is named for the whole
// write.
#pragma once

#include <string>

namespace moneypatch {

// Registered for as long as it lives: a signal that would end the program removes `name` in
// the folder open as `folder` first, then ends the program as the signal would have. A
// program that ignores the signal goes on ignoring it; one with a handler of its own has it
// called afterwards.
class TRemovalOnSignal {
public:
    TRemovalOnSignal(int folder, const std::string& name);
    ~TRemovalOnSignal();
    TRemovalOnSignal(const TRemovalOnSignal&) = delete;
    TRemovalOnSignal& operator=(const TRemovalOnSignal&) = delete;

private:
    int Slot = -1;
};

} // namespace moneypatch
