// The new files a save makes in a folder on POSIX: unnamed where the system can, so that a kill
// before they take a name leaves nothing behind, named otherwise; each taking on from the file
// it comes after what its role asks.
#pragma once

#include "FilePlacePosix.h"
#include "NewFile.h"

#include <memory>
#include <string>
#include <sys/stat.h>

namespace moneypatch {

// The file a new file comes after: open as `Fd`, as `fstat` found it; none for a new save.
struct TOriginalFile {
    int Fd = -1;
    struct stat Info {};
};

// The new files of one folder, each to be named `name` there.
class TPosixNewFiles {
public:
    TPosixNewFiles(const TFilePlace& place, std::string name)
        : Place(place), Name(std::move(name)) {}

    // Our files that killed runs left: named as ours, regular, this user's, locked by nobody.
    void RemoveLeftovers() const;
    // An unnamed file, then a named one.
    static int Kinds() { return 2; }
    // A new file of the `kind`th kind for `role`, private until it takes on `original`'s
    // permissions (a new save: with the mode the kernel gives any new file). NotThisWay for an
    // unnamed file the system cannot make; Refused where the folder takes no new file.
    TStatus Make(int kind, TNewFileRole role, const TOriginalFile& original,
                 std::unique_ptr<TNewFile>& made) const;
    void SyncFolder() const;

private:
    const TFilePlace& Place;
    std::string Name;
};

} // namespace moneypatch
