// A folder journals are kept in, as each system gives it: the save's own folder, or the
// user's own folder for this program's state where the save's folder takes no new file.
#pragma once

#include "NewFile.h"
#include "SystemStatus.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace moneypatch {

class TJournalFolder {
public:
    virtual ~TJournalFolder() = default;

    // New files made here take `name`.
    virtual std::unique_ptr<TNewFilePlace> NewFilesNamed(const std::string& name) = 0;
    // Whether a change of names here can be made durable (a folder this user may only pass
    // through cannot be synced).
    virtual bool SyncsNames() const = 0;
    // The whole of the file `name` here, up to `limit` bytes: Missing when there is none,
    // Refused when it is not this user's alone (another may have written it), NotAFile, or
    // Failed.
    virtual TStatus Read(const std::string& name, std::size_t limit,
                         std::vector<std::uint8_t>& bytes) const = 0;
    // Removes the file `name` here.
    virtual TStatus Remove(const std::string& name) = 0;
    // The names here that end in `ending`.
    virtual std::vector<std::string> NamesEndingIn(const std::string& ending) const = 0;
    // Where the file `name` here is, for the player to be told.
    virtual std::string PathOf(const std::string& name) const = 0;
};

// The folder that holds the save at `savePath`, reached as the save is, to look for a journal
// before the save is opened; once it is, its target's own (`TSaveTarget::FolderBeside`).
TStatus OpenFolderBeside(const std::string& savePath, std::unique_ptr<TJournalFolder>& folder);

// Whether a missing state folder is made: only to keep a journal in, never to look for one.
enum class TIfMissing { Make, Missing };

// The user's own folder for this program's state ($XDG_STATE_HOME, else ~/.local/state, on
// Linux; %LOCALAPPDATA% on Windows), made private where it is missing and `ifMissing` says so.
TStatus OpenStateFolder(TIfMissing ifMissing, std::unique_ptr<TJournalFolder>& folder);

} // namespace moneypatch
