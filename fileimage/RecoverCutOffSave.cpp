#include "RecoverCutOffSave.h"

#include "Errors.h"
#include "FileReasons.h"
#include "Journal.h"
#include "JournalFolder.h"
#include "SaveJournal.h"
#include "SaveTarget.h"

#include <algorithm>
#include <vector>

namespace moneypatch {

const char* const SCutOffSavePutBack =
    "An earlier save of this file was cut off; it was put back as it was before.";

namespace {

// A journal holds a save's changed bytes twice and 16 bytes a run: never more than this for a
// save of `size` bytes, whatever may lie under its name.
std::size_t LargestJournalFor(std::int64_t size) {
    return 4096 + 20 * static_cast<std::size_t>(std::max<std::int64_t>(size, 0));
}

// Where a journal of the save may be. One of its own is beside it under its name, or in the
// state folder under its file's number on its volume; one under the same file number on
// another volume may be its own after a restart numbered the volume anew, or another file's.
struct TCandidate {
    TJournalFolder* Folder;
    std::string Name;
    bool Own;
};

TRecoveryNote NotPutBack(const std::string& path, const TCandidate& journal,
                         const std::string& why) {
    return {false, "An earlier save of " + path + " was cut off, and it was not put back: " + why,
            "what it needs is kept in " + journal.Folder->PathOf(journal.Name)};
}

// Nothing more is done to a save whose journal cannot be judged or put back: a save over it
// could only make the damage lasting.
[[noreturn]] void Stop(const std::string& path, const TCandidate& journal, const std::string& why) {
    const TRecoveryNote note = NotPutBack(path, journal, why);
    EFOpenError error(note.Message, note.Reason + "; the save was not changed");
    error.NamedFile = path;
    throw error;
}

std::vector<TCandidate> CandidatesFor(const std::string& path, const TFileState& state,
                                      TJournalFolder* beside, TJournalFolder* folder) {
    std::vector<TCandidate> found;
    if (beside)
        found.push_back({beside, JournalNameBeside(path), true});
    if (folder) {
        const std::string own = JournalNameFor(state.Volume, state.Index);
        found.push_back({folder, own, true});
        for (const std::string& name : folder->NamesEndingIn(JournalEndingFor(state.Index)))
            if (name != own)
                found.push_back({folder, name, false});
    }
    return found;
}

} // namespace

std::optional<TRecoveryNote> RecoverCutOffSave(const std::string& path) {
    std::unique_ptr<TJournalFolder> beside;
    std::vector<std::uint8_t> probe;
    // Nothing read: whether any file is under the name, Missing only when none is.
    if (OpenFolderBeside(path, beside).Done() &&
        beside->Read(JournalNameBeside(path), 0, probe).Answer == TAnswer::Missing)
        beside.reset();
    std::unique_ptr<TJournalFolder> state;
    // Nearly always there is no journal at all, and the save need not be opened to tell.
    if (OpenStateFolder(TIfMissing::Missing, state).Done() &&
        state->NamesEndingIn(".journal").empty())
        state.reset();
    if (!beside && !state)
        return std::nullopt;

    // The save locked first: no other run writes it, or its journal, while this one judges.
    // One that cannot be opened for writing (read-only, or in the game's hands) is still
    // judged by reading it: only a write that must be put back stops the run.
    std::unique_ptr<TSaveTarget> target;
    const TStatus opened = OpenSaveTarget(path, target);
    std::unique_ptr<TSystemFile> reading;
    TSystemFile* file = opened.Done() ? target->Original() : nullptr;
    if (!opened.Done() && OpenForLoad(path, reading).Done())
        file = reading.get();
    const std::optional<TFileState> now = file ? file->State() : std::nullopt;
    if (!now) {
        // Which journals are its own cannot be told; one beside it by its name is.
        if (beside)
            Stop(path, {beside.get(), JournalNameBeside(path), true},
                 opened.Done() ? "the save cannot be opened" : ReasonFor(opened));
        return std::nullopt;
    }
    // From here the journal beside it is reached through the folder the save was: its name
    // is looked up there again, under the lock.
    if (opened.Done())
        if (std::unique_ptr<TJournalFolder> own = target->FolderBeside())
            beside = std::move(own);

    std::optional<TRecoveryNote> told;
    for (const TCandidate& journal : CandidatesFor(path, *now, beside.get(), state.get())) {
        std::vector<std::uint8_t> bytes;
        const TStatus read =
            journal.Folder->Read(journal.Name, LargestJournalFor(now->Size), bytes);
        if (read.Answer == TAnswer::Missing || (!read.Done() && !journal.Own))
            continue;
        if (read.Answer == TAnswer::Refused || read.Answer == TAnswer::NotAFile) {
            // Not this user's alone, or no file: never written into the save, never removed.
            if (!told)
                told = NotPutBack(path, journal,
                                  read.Answer == TAnswer::Refused
                                      ? "its journal is not this user's own to trust"
                                      : "something other than its journal is under its name");
            continue;
        }
        // A journal of its own that cannot be read cannot be judged.
        if (!read.Done())
            Stop(path, journal, ReasonFor(read));
        const std::optional<TJournal> decoded = DecodeJournal(bytes);
        // Cut off before it was on disk: the write it was for never began.
        if (!decoded) {
            if (journal.Own)
                journal.Folder->Remove(journal.Name);
            continue;
        }
        switch (JudgeJournal(*file, *now, *decoded)) {
        case TJournalVerdict::Finished:
            journal.Folder->Remove(journal.Name);
            continue;
        case TJournalVerdict::Changed:
            // The game saved again since (or, under another volume's number, it is another
            // file's): there is nothing to put back.
            if (journal.Own && !told)
                told = NotPutBack(path, journal, "the file was written again since");
            continue;
        case TJournalVerdict::Unreadable:
            Stop(path, journal, LastSystemReason());
        case TJournalVerdict::CutOff:
            break;
        }
        if (!opened.Done())
            Stop(path, journal, ReasonFor(opened));
        if (!PutBackPlan(*target->Original(), static_cast<std::size_t>(decoded->OldSize),
                         static_cast<std::size_t>(decoded->NewSize), decoded->Plan))
            Stop(path, journal, LastSystemReason());
        journal.Folder->Remove(journal.Name);
        return TRecoveryNote{true, SCutOffSavePutBack, path};
    }
    return told;
}

} // namespace moneypatch
