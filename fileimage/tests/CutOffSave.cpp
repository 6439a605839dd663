/*
 * Builds the state of an interrupted in-place save without interrupting one. It plans the write
 * over in-memory copies of both contents, stores the journal through a real save target, and only
 * then overwrites the file with a mix of new and old bytes.
 */
#include "CutOffSave.h"

#include "ContentHash.h"
#include "SaveJournal.h"
#include "ScriptedFile.h"

#include <stdexcept>

namespace moneypatch::testing {

void CutOffSave(const std::string& path, const Bytes& patched, std::size_t keptUpTo) {
    const Bytes original = ReadBytes(path);
    std::unique_ptr<TSystemFile> opened;
    const std::optional<TFileState> state =
        OpenForLoad(path, opened).Done() ? opened->State() : std::nullopt;
    if (!state)
        throw std::runtime_error("cannot tell which file " + path + " is");
    opened.reset();

    const TScriptedFile file(original);
    const TScriptedFile source(patched);
    TImageContent content;
    content.Source = &source;
    content.Size = static_cast<std::int64_t>(patched.size());
    const TInPlacePlan plan = PlanInPlaceWrite(file, original.size(), content);
    // The head ties the journal to this very file and to both contents by hash, so the state has
    // to be read from the file itself and not made up.
    const TJournalHead head{
        state->Volume,           state->Index,          state->Size, content.Size,
        ContentHashOf(original), ContentHashOf(patched)};
    // Kept: a journal is removed only once its write is done.
    std::unique_ptr<TSaveTarget> target;
    if (!OpenSaveTarget(path, target).Done() || !KeepJournal(*target, path, head, plan))
        throw std::runtime_error("cannot keep a journal beside " + path);
    target.reset();

    // The file keeps its old length: with 8 original bytes and `keptUpTo` 3, bytes 0 to 2 are new
    // and 3 to 7 old.
    Bytes left = original;
    std::copy_n(patched.begin(), std::min(keptUpTo, patched.size()), left.begin());
    WriteBytes(path, left);
}

std::string JournalBeside(const std::string& path) {
    // The path's own folder part, as the test gave it.
    return path.substr(0, path.size() - NameIn(path).size()) + JournalNameBeside(path);
}

} // namespace moneypatch::testing
