#include "SaveJournal.h"

#include "Errors.h"
#include "PutNewFile.h"

#include <cstdio>

namespace moneypatch {

std::string JournalNameBeside(const std::string& savePath) {
    return NameIn(savePath) + ".moneypatch-journal";
}

std::string JournalEndingFor(std::uint64_t index) {
    char name[40];
    std::snprintf(name, sizeof name, "-%016llx.journal", static_cast<unsigned long long>(index));
    return name;
}

std::string JournalNameFor(std::uint64_t volume, std::uint64_t index) {
    char name[24];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(volume));
    return name + JournalEndingFor(index);
}

void TKeptJournal::Remove() {
    // A journal left after all is judged by the next run, which finds the write finished.
    if (Folder)
        Folder->Remove(Name);
    Folder.reset();
}

TKeptJournal KeepJournal(const TSaveTarget& target, const std::string& path,
                         const TJournalHead& head, const TInPlacePlan& plan) {
    const std::vector<std::uint8_t> bytes = EncodeJournal(head, plan);
    const auto put = [&](std::unique_ptr<TJournalFolder> folder, const std::string& name,
                         TNaming naming) -> TKeptJournal {
        const std::unique_ptr<TNewFilePlace> files = folder->NewFilesNamed(name);
        const TPutNewFile made = PutNewFile(*files, TNewFileRole::Journal, naming, bytes, path);
        if (!made.Status.Done())
            return {};
        return {std::move(folder), name};
    };
    // Beside the save where its folder takes the journal and can make its name durable, never
    // over a journal an earlier run left there; else in the state folder.
    // The folder the save itself was reached through, never its path again.
    std::unique_ptr<TJournalFolder> beside = target.FolderBeside();
    if (beside && beside->SyncsNames()) {
        try {
            if (TKeptJournal kept = put(std::move(beside), JournalNameBeside(path), TNaming::Free))
                return kept;
        } catch (const Exception&) {
            // Something else under the journal's name (a folder): the state folder serves.
        }
    }
    std::unique_ptr<TJournalFolder> state;
    if (OpenStateFolder(TIfMissing::Make, state).Done())
        return put(std::move(state), JournalNameFor(head.Volume, head.Index), TNaming::Over);
    return {};
}

} // namespace moneypatch
