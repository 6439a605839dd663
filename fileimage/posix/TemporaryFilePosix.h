// A new file beside the one a save replaces, removed again unless it is renamed over it.
#pragma once

#include "UniqueFd.h"

#include <string>

namespace moneypatch {

class TemporaryFile {
public:
    enum class TKind {
        // No name until Link(), so that a program killed before then leaves nothing behind.
        Unnamed,
        // Named from the start: for file systems, or systems without /proc, where an unnamed
        // file cannot be given a name.
        Named
    };

    // Opens a new file in `folder` for writing, readable only by its owner. On failure the
    // object is false and errno says why.
    TemporaryFile(std::string folder, TKind kind);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    explicit operator bool() const { return static_cast<bool>(Fd); }
    int Get() const { return Fd.Get(); }

    // Gives the file a name in its folder (if it has none yet); false on failure.
    bool Link();

    // Moves the file over `target`; afterwards it is no longer ours to remove. False, with
    // errno set and the file still ours, on failure.
    bool RenameOver(const std::string& target);

private:
    std::string RandomName() const;

    std::string Folder;
    std::string Name;
    UniqueFd Fd;
};

} // namespace moneypatch
