// What a save checks about a file on Windows: which file a name or handle stands for, and the
// state the change-since-load rule compares.
#pragma once

#include "SystemFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <windows.h>

namespace moneypatch {

// A file, whatever its names: the volume's serial number and the file's index on it.
struct TFileId {
    std::uint64_t Volume = 0;
    std::uint64_t Index = 0;
    bool operator==(const TFileId&) const = default;
};
std::optional<TFileId> IdOf(HANDLE file);
// The file under `path` (\\?\ form) now, looked at without any access that another
// program's handle could refuse; nothing when the name is free or cannot be opened.
std::optional<TFileId> IdAt(const std::wstring& path);

// Volume, index, size, last write and change times, links.
std::optional<TFileState> StateOf(HANDLE file);
// The same for the file under `path` (\\?\ form) now, looked at as IdAt looks.
std::optional<TFileState> StateAt(const std::wstring& path);

} // namespace moneypatch
