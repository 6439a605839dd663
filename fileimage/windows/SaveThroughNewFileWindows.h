// The save's usual way: the bytes go to a new file beside the original, which then takes
// its place whole.
#pragma once

#include "UniqueHandle.h"
#include <cstdint>
#include <span>
#include <string>

#include <windows.h>

namespace moneypatch {

// `original` is the save's handle on the file at `final` (\\?\ form), open for reading,
// writing and deleting, with one link; it is closed once the original is replaced. Where the folder
// takes no new file or the new file cannot stand in, the bytes are written into the original
// instead. Raises EFCreateError (naming where each file is when a replace could be neither finished
// nor undone) and EWriteError.
void SaveThroughNewFile(const std::string& path, UniqueHandle& original, DWORD attributes,
                        const std::wstring& final, std::span<const std::uint8_t> bytes);

// A new file under a name nobody uses yet: the bytes go to a temporary file first, which
// then takes the name in one move, never over a file that appeared meanwhile.
void SaveAsNewFile(const std::string& path, const std::wstring& final,
                   std::span<const std::uint8_t> bytes);

} // namespace moneypatch
