// A new file beside a save, as each system makes it: removed again unless it takes a name,
// written through its open file, and taking on from the file it comes after what its use asks.
// The order these are called in, and what each answer means for the save, is PutNewFile's.
#pragma once

#include "SystemFile.h"
#include "SystemStatus.h"

#include <memory>
#include <optional>

namespace moneypatch {

// What a new file is for, which decides what it takes on from the file it comes after.
enum class TNewFileRole {
    // The original's exact double in everything but its bytes, or nothing.
    StandIn,
    // As much of the save as can be kept, never more access for anyone.
    Backup,
    // A file of its own, as any new file the user makes.
    NewSave,
    // The program's own record of a write into the original, for this user alone.
    Journal,
};

// How a finished new file takes its name.
enum class TNaming {
    // In place of the original, in one step that keeps it whole under its name otherwise.
    OverOriginal,
    // Only where nothing is under the name: NameTaken otherwise.
    Free,
    // Replacing whatever file is under the name (an older backup); the name is never followed.
    Over,
};

// What a new file can take on from the file it comes after, one primitive each.
enum class TTakeOn {
    // Its owner and group exactly.
    Owner,
    // As much of its owner and group as this user may give.
    OwnerOrGroup,
    // Its inode flags (no dump, no access time, …) where the system has them.
    Flags,
    // No access for anyone but this user until the rest is taken on.
    PrivateMode,
    // Its mode, attributes, access list and marks, exactly.
    Permissions,
    // Those of them that can be kept, taking away what the new file's own owner or group
    // would gain by them: never more access for anyone.
    SafePermissions,
};

class TNewFile {
public:
    virtual ~TNewFile() = default;

    // The file itself, open for reading and writing until it takes its name.
    virtual TSystemFile& Open() = 0;
    // Which file it is, once its bytes are written: the file a save puts under the name.
    virtual std::optional<TFileState> Identity() const = 0;
    // Takes on `what` from the file it comes after: Done, Refused where this user or the file
    // system cannot give it, Failed on any other error. Done where the system has no such
    // thing or its way of naming the file keeps it anyway.
    virtual TStatus TakeOn(TTakeOn what) = 0;
    // Puts the synced file under its name; once Done it is no longer ours to remove.
    virtual TStatus TakeName(TNaming naming) = 0;
};

// The folder a save's new files are made in, as a system offers it.
class TNewFilePlace {
public:
    virtual ~TNewFilePlace() = default;

    // Removes what killed runs of this program left in the folder, as the system can tell them.
    virtual void RemoveLeftovers() = 0;
    // How many kinds of new file the system has here, best first: on Linux an unnamed file,
    // which a kill leaves nowhere, then a named one.
    virtual int NewFileKinds() const = 0;
    // A new file of the `kind`th kind for `role`, or why not: NotThisWay when another kind may
    // serve, Refused when the folder takes no new file from this user.
    virtual TStatus MakeNewFile(int kind, TNewFileRole role, std::unique_ptr<TNewFile>& made) = 0;
    // Makes the folder's entries durable, where the file system can.
    virtual void SyncFolder() = 0;
};

} // namespace moneypatch
