// Whole reads and writes through a Windows file handle, and the paths a save works with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <windows.h>

namespace moneypatch {

// Reads until `buffer` is full or the file ends; returns how much was read. `failed` tells
// a read error apart from the end of the file.
std::size_t ReadFully(HANDLE file, std::uint8_t* buffer, std::size_t size, bool& failed);
bool WriteFully(HANDLE file, std::span<const std::uint8_t> bytes);

// `path` made absolute and given the \\?\ prefix, so that no later step meets MAX_PATH;
// empty when it cannot be made absolute.
std::wstring ExtendedPath(const std::wstring& path);
// Where an open file really is (a symbolic link resolved), in the \\?\ form; empty on failure.
std::wstring FinalPathOf(HANDLE file);
// The system's words for an error code, without the closing full stop.
std::string SystemReason(DWORD error);
// Everything before the last backslash.
std::wstring FolderOf(const std::wstring& path);

} // namespace moneypatch
