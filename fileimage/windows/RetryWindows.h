// Short holds are normal on Windows: real-time scanners and indexers open every new file,
// sync and backup clients every changed one, for a moment. A step they block is tried again
// for about two seconds before the save takes another way or fails.
#pragma once

#include "UniqueHandle.h"

#include <functional>
#include <string>
#include <windows.h>

namespace moneypatch {

// The errors such a hold gives: another handle that shares too little, a locked range, or
// a file that is being deleted or held by a scanner's filter (access denied).
bool IsPassingHold(DWORD error);

// Of those, the ones another program's handle or lock gives for sure: what the user is told
// as the file being in another program's hands.
bool IsHeldByAnother(DWORD error);

// Calls `attempt` until it succeeds, fails with an error that is no passing hold, or about
// two seconds have gone by, with growing pauses between the tries. `stillExpected`, asked
// before every retry, ends them when the names no longer hold the files the step was meant
// for; `isHold` may count more errors as a hold. Returns the last attempt's result;
// GetLastError then tells why it failed.
bool RetryWhileHeld(const std::function<bool()>& attempt,
                    const std::function<bool()>& stillExpected = {},
                    const std::function<bool(DWORD)>& isHold = IsPassingHold);

// Opens the existing file at `path` (\\?\ form), waiting out a hold while the name still
// holds a file; GetLastError tells why when it gives up.
TUniqueHandle OpenWaiting(const std::wstring& path, DWORD access, DWORD share);

} // namespace moneypatch
