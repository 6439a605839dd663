// Where the journal of a write into a save is kept, from before its first byte is written until
// the write is done or undone, and how the next run finds it.
#pragma once

#include "Journal.h"
#include "JournalFolder.h"
#include "SaveTarget.h"

#include <memory>
#include <string>

namespace moneypatch {

// The journal's name beside the save at `savePath`.
std::string JournalNameBeside(const std::string& savePath);
// Its name in the user's state folder: by the file, whatever names it has.
std::string JournalNameFor(std::uint64_t volume, std::uint64_t index);
// What every journal's name in the state folder ends in for a file numbered `index`, on
// whichever volume number the system gives it after a restart.
std::string JournalEndingFor(std::uint64_t index);

class TKeptJournal {
public:
    TKeptJournal() = default;
    TKeptJournal(std::unique_ptr<TJournalFolder> folder, std::string name)
        : Folder(std::move(folder)), Name(std::move(name)) {}

    // Whether a journal was made.
    explicit operator bool() const { return static_cast<bool>(Folder); }
    // The write is done, or undone and synced: the journal goes.
    void Remove();

private:
    std::unique_ptr<TJournalFolder> Folder;
    std::string Name;
};

// Writes the journal of the write `plan` into the save at `path` and makes it durable: beside
// the save where its folder takes a new file, else in the user's state folder; none where
// neither takes one (the write then goes as it always did). Raises as a new file's failure does.
TKeptJournal KeepJournal(const TSaveTarget& target, const std::string& path,
                         const TJournalHead& head, const TInPlacePlan& plan);

} // namespace moneypatch
