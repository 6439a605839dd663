// A new file in a save's folder, removed again unless it takes its place under a name. Every
// one is locked for as long as it is open, so that a named one left by a program that was
// killed is told apart from one another run is still writing.
#pragma once

#include "SignalRemovalPosix.h"
#include "UniqueFd.h"

#include <optional>

#include <string>
#include <sys/types.h>

namespace moneypatch {

class TTemporaryFile {
public:
    enum class TKind {
        // No name until it is given one, so that a program killed before then leaves nothing
        // behind.
        Unnamed,
        // Named from the start: for file systems, or systems without /proc, where an unnamed
        // file cannot be given a name.
        Named
    };

    // Opens a new file for reading and writing in the folder open as `folder`, with `mode` as the
    // kernel gives it (the umask and the folder's default access list applied). On failure
    // the object is false and errno says why.
    TTemporaryFile(int folder, TKind kind, mode_t mode);
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    ~TTemporaryFile();

    explicit operator bool() const { return static_cast<bool>(Fd); }
    int Get() const { return Fd.Get(); }

    // Puts the file under `name`, which must not exist: a file that appeared there meanwhile
    // is never replaced. Afterwards it is no longer ours to remove. False, with errno set
    // (EEXIST for a name taken), on failure.
    bool TakeFreeName(const std::string& name);

    // Gives an unnamed file a name of its own in the folder (a named one has one already);
    // false on failure.
    bool Link();

    // Moves the file, once Link has named it, over `name`, replacing what is there. False,
    // with errno set and the file still ours, on failure.
    bool ReplaceName(const std::string& name);

    // Removes the files of ours that a killed program left in the folder open as `folder`:
    // named as ours, regular, this user's, and locked by nobody. What cannot be removed is
    // left as it is.
    static void RemoveAbandoned(int folder);

private:
    static std::string RandomName();
    bool LockAndKeepName(const std::string& name);

    int Folder;
    std::string Name;
    // While it has a name of its own: removed by a signal that ends the program.
    std::optional<TRemovalOnSignal> OnSignal;
    TUniqueFd Fd;
};

} // namespace moneypatch
