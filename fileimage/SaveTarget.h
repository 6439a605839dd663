// The file a save writes, as a system holds it from the save's first check to its end: the
// folder opened once, so that a folder renamed or swapped meanwhile cannot send the save
// elsewhere, and the original, when the name holds one, open for writing and kept from other
// writers. Each system gives OpenSaveTarget and OpenBackupSource; the rules that use them are
// written once, in FileImageSave.cpp and Backup.cpp.
#pragma once

#include "ImageContent.h"
#include "SystemFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace moneypatch {

enum class TNewFileOutcome {
    Done,
    // The folder takes no new file from this user, the new file cannot be the original's
    // double, or the rename is refused: nothing was left behind.
    CannotStandIn,
    // A file appeared under a free name meanwhile, and was left alone.
    NameTaken,
};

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

class TSaveTarget {
public:
    virtual ~TSaveTarget() = default;

    // The original, open for writing and locked; null when the name holds no file.
    virtual TSystemFile* Original() = 0;
    virtual TRouteFacts RouteFacts() const = 0;

    // Writes `content` to a new file beside the original that takes on everything the original
    // is besides its bytes (owner, mode, attributes, access list, streams), syncs it and puts
    // it over the original in one rename. CannotStandIn when that cannot be done faithfully.
    // Raises EWriteError when the bytes cannot be written, EFCreateError on any other
    // failure; the original is then as it was (marked SaveMovedAside where it is whole but
    // could not be put back under its name).
    virtual TNewFileOutcome ReplaceThroughNewFile(const TImageContent& content) = 0;
    // Puts a new file holding `content` under the name, which held no file, never over one that
    // appeared meanwhile: Done, or NameTaken. There is no original to fall back on, so a
    // folder that takes no new file raises, as ReplaceThroughNewFile does on any other failure.
    virtual TNewFileOutcome CreateNewFile(const TImageContent& content) = 0;

    // The file under the name now, open for reading with others free to write it; nothing
    // when it cannot be opened.
    virtual std::unique_ptr<TSystemFile> OpenSavedForReading() const = 0;

    // Lets go of the original and tells the state of the file under the name now, once its
    // times are final; nothing when it cannot be told.
    virtual std::optional<TFileState> CloseAndReadState() = 0;
};

// Opens the folder of `path` and, when the name holds a file, that file for writing, refusing
// with EFCreateError and the reason a file that is read-only, not an ordinary file, or in
// another program's hands.
std::unique_ptr<TSaveTarget> OpenSaveTarget(const std::string& path);

// The save a backup is made of, opened for reading where it is found now (a link resolved),
// and the folder the backup goes to beside it.
class TBackupSource {
public:
    virtual ~TBackupSource() = default;

    // Which file the save is now.
    virtual std::optional<TFileState> State() const = 0;
    // Writes `content` to a new file that takes on what it may of the save (never more access
    // for anyone), syncs it and puts it at `backupPath`, beside the save, replacing an older
    // backup only once it is complete. Raises an Exception whose reason says why when it
    // cannot be made; nothing is left behind.
    virtual void PutBackup(const std::string& backupPath, const TImageContent& content) = 0;
};

// Nothing, with LastSystemReason telling why, when the save cannot be opened.
std::unique_ptr<TBackupSource> OpenBackupSource(const std::string& savePath);

} // namespace moneypatch
