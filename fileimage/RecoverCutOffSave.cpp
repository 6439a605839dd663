#include "RecoverCutOffSave.h"

#include "FileReasons.h"
#include "Journal.h"
#include "JournalFolder.h"
#include "SaveJournal.h"
#include "SaveTarget.h"

#include <vector>

namespace moneypatch {

const char* const SCutOffSavePutBack =
    "An earlier save of this file was cut off; it was put back as it was before.";

namespace {

// A journal is the size of a save's changes, and a save at most 2 GiB.
constexpr std::size_t LargestJournal = std::size_t{1} << 32;

struct TFoundJournal {
    std::unique_ptr<TJournalFolder> Folder;
    std::string Name;
    std::vector<std::uint8_t> Bytes;
};

bool ReadFrom(std::unique_ptr<TJournalFolder> folder, const std::string& name,
              std::optional<TFoundJournal>& found) {
    std::vector<std::uint8_t> bytes;
    if (!folder || !folder->Read(name, LargestJournal, bytes).Done())
        return false;
    found = TFoundJournal{std::move(folder), name, std::move(bytes)};
    return true;
}

// Beside the save by its name; else in the state folder by the file's number.
std::optional<TFoundJournal> FindJournal(const std::string& path) {
    std::optional<TFoundJournal> found;
    std::unique_ptr<TJournalFolder> beside;
    if (OpenFolderBeside(path, beside).Done() &&
        ReadFrom(std::move(beside), JournalNameBeside(path), found))
        return found;
    std::unique_ptr<TJournalFolder> state;
    // Nearly always there is none at all, and the save need not be opened to tell.
    if (!OpenStateFolder(TIfMissing::Missing, state).Done() ||
        state->NamesEndingIn(".journal").empty())
        return std::nullopt;
    std::unique_ptr<TSystemFile> file;
    if (!OpenForLoad(path, file).Done())
        return std::nullopt;
    const std::optional<TFileState> now = file->State();
    file.reset();
    if (!now)
        return std::nullopt;
    std::vector<std::string> names = state->NamesEndingIn(JournalEndingFor(now->Index));
    // The one of this volume first: a volume may be numbered anew after a restart.
    const std::string own = JournalNameFor(now->Volume, now->Index);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == own)
            std::swap(names[i], names.front());
    for (const std::string& name : names) {
        std::unique_ptr<TJournalFolder> folder;
        if (OpenStateFolder(TIfMissing::Missing, folder).Done() &&
            ReadFrom(std::move(folder), name, found))
            return found;
    }
    return std::nullopt;
}

TRecoveryNote NotPutBack(const std::string& path, const TFoundJournal& found,
                         const std::string& why) {
    return {false, "An earlier save of " + path + " was cut off, and it was not put back: " + why,
            "what it needs is kept in " + found.Folder->PathOf(found.Name)};
}

} // namespace

std::optional<TRecoveryNote> RecoverCutOffSave(const std::string& path) {
    std::optional<TFoundJournal> found = FindJournal(path);
    if (!found)
        return std::nullopt;
    const std::optional<TJournal> journal = DecodeJournal(found->Bytes);
    // Cut off before it was on disk: the write it was for never began.
    if (!journal) {
        found->Folder->Remove(found->Name);
        return std::nullopt;
    }
    std::unique_ptr<TSaveTarget> target;
    if (const TStatus opened = OpenSaveTarget(path, target); !opened.Done())
        return NotPutBack(path, *found, ReasonFor(opened));
    TSystemFile* file = target->Original();
    if (!file)
        return NotPutBack(path, *found, "the save is no longer there");
    const std::optional<TFileState> state = file->State();
    if (!state)
        return NotPutBack(path, *found, LastSystemReason());
    switch (JudgeJournal(*file, *state, *journal)) {
    case TJournalVerdict::Finished:
        found->Folder->Remove(found->Name);
        return std::nullopt;
    case TJournalVerdict::Changed:
        return NotPutBack(path, *found, "the file was written again since");
    case TJournalVerdict::Unreadable:
        return NotPutBack(path, *found, LastSystemReason());
    case TJournalVerdict::CutOff:
        break;
    }
    if (!PutBackPlan(*file, static_cast<std::size_t>(journal->OldSize),
                     static_cast<std::size_t>(journal->NewSize), journal->Plan))
        return NotPutBack(path, *found, LastSystemReason());
    found->Folder->Remove(found->Name);
    return TRecoveryNote{true, SCutOffSavePutBack, path};
}

} // namespace moneypatch
