// The file a save writes, as a system holds it from the save's first check to its end: the
// folder opened once, so that a folder renamed or swapped meanwhile cannot send the save
// elsewhere, and the original, when the name holds one, open for writing and kept from other
// writers. Each system gives OpenSaveTarget and OpenBackupSource; the rules that use them are
// written once, in FileImageSave.cpp, PutNewFile.cpp and Backup.cpp.
#pragma once

#include "JournalFolder.h"
#include "NewFile.h"
#include "SystemFile.h"
#include "SystemStatus.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace moneypatch {

// What decides whether a new file can take the original's place at all.
struct TRouteFacts {
    std::uint64_t Links = 1;
    // Another program holds the original open in a way that keeps any rename over it out
    // (on Windows, a reader that does not share deletion).
    bool HeldAgainstRename = false;
    // Where the bytes live has no name that a new file could take (a link whose target the
    // system cannot name).
    bool TargetUnnamed = false;
    // The file system does not tell how many names a file has, so it may have others.
    bool LinksUntold = false;
};

// New files made here are for the save's own name: its stand-in (StandIn, OverOriginal) or,
// where the name holds no file, a new save (NewSave, Free).
class TSaveTarget : public TNewFilePlace {
public:
    // The original, open for writing and locked; null when the name holds no file.
    virtual TSystemFile* Original() = 0;
    virtual TRouteFacts RouteFacts() const = 0;

    // The file under the name now, open for reading with others free to write it, when it is
    // `written` (the new file a save put there), or with none, the original written into;
    // nothing otherwise or when it cannot be opened.
    virtual std::unique_ptr<TSystemFile>
    OpenSavedForReading(const std::optional<TFileState>& written) const = 0;

    // Lets go of the original and tells the state of the file under the name now, once its
    // times are final; nothing when it cannot be told.
    virtual std::optional<TFileState> CloseAndReadState() = 0;

    // The save's folder as the target reached it, for the save's journal.
    virtual std::unique_ptr<TJournalFolder> FolderBeside() const = 0;
};

// Opens the folder of `path` and, when the name holds a file, that file for writing. Refuses
// (ReadOnly, NotAFile, Locked, Swapped, NameTaken for a link that appeared, Failed) a file
// that is read-only, not an ordinary file, in another program's hands or not the one checked.
TStatus OpenSaveTarget(const std::string& path, std::unique_ptr<TSaveTarget>& target);

// The save a backup is made of, opened for reading where it is found now (a link resolved);
// new files made here are for the backup's name beside it (Backup, Over).
class TBackupSource : public TNewFilePlace {
public:
    // Which file the save is now.
    virtual std::optional<TFileState> State() const = 0;
};

// Opens the save at `savePath` and the folder of `backupPath`, which is the save's.
TStatus OpenBackupSource(const std::string& savePath, const std::string& backupPath,
                         std::unique_ptr<TBackupSource>& source);

} // namespace moneypatch
