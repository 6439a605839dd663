// A file as a save reaches it: the folder that holds it, opened once, and its name there.
// Everything after the checks goes through the folder's descriptor, so that a folder renamed
// or swapped for a link meanwhile cannot send the write anywhere else.
#pragma once

#include "UniqueFd.h"

#include <optional>
#include <string>

namespace moneypatch {

struct TFilePlace {
    TUniqueFd Folder;
    // Opened for reading, so that it can be synced; a folder the user may only pass through
    // is opened as a path alone.
    bool Syncable = false;
    std::string Name;
};

// The folder `path` names its file in, opened, and the file's name in it. Nothing with
// errno set when the folder cannot be opened or the path names no file.
std::optional<TFilePlace> OpenFolderOf(const std::string& path);

// The same for where the bytes of `path` live: a symbolic link is resolved to its target, so
// that the link stays a link.
std::optional<TFilePlace> OpenPlaceOf(const std::string& path);

// Makes the folder's entries durable; some file systems cannot, and the entries are in place
// all the same.
void SyncFolder(const TFilePlace& place);

} // namespace moneypatch
