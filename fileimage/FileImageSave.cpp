// Saving an image: the one choice of way to the disk, and the image as the file it saved.
#include "ChangedSinceLoad.h"
#include "ContentHash.h"
#include "Errors.h"
#include "FileImage.h"
#include "FileReasons.h"
#include "PutNewFile.h"
#include "ReadHashed.h"
#include "SaveJournal.h"
#include "SaveTarget.h"
#include "WriteIntoOriginal.h"

namespace moneypatch {
namespace {

// Whether the file the image's unchanged bytes come from is still the one loaded; an image that
// knows no file as loaded cannot say so.
bool SourceAsLoaded(const TImageContent& content) {
    if (!content.Source)
        return true;
    const std::optional<TFileState> now = content.Source->State();
    return content.Loaded && now && StillAsKnown(*content.Source, *now, *content.Loaded);
}

// Writes the plan into the original with its journal on disk first, so that a power cut halfway
// leaves what the next run needs to put the file back; the journal goes once the write is done,
// or undone. Where the old bytes are unknown (a file this user may only write) there is none.
void WriteThroughJournal(const TSaveTarget& target, TSystemFile& original, const TFileState& state,
                         const TImageContent& content, const TInPlacePlan& plan, bool loadedHere,
                         std::optional<std::uint64_t> savedHash) {
    const std::optional<std::uint64_t> oldHash =
        loadedHere && content.Loaded ? std::optional(content.Loaded->Hash) : plan.OldHash;
    TKeptJournal journal;
    // Without the fingerprint the write is to leave, a journal could not tell a finished write
    // from a cut-off one, and would put a finished one back: such a write goes without.
    if (plan.Restorable && plan.AsExpected && oldHash && savedHash)
        journal = KeepJournal(
            target, content.Path,
            {state.Volume, state.Index, state.Size, content.Size, *oldHash, *savedHash}, plan);
    const auto size = static_cast<std::size_t>(state.Size);
    try {
        if (!WritePlan(original, size, content, plan))
            RaiseCannotCreate(content.Path, std::string(SReasonChanged));
    } catch (const Exception& error) {
        // A write left half done is the next run's to put back.
        if (!error.SavePartlyWritten)
            journal.Remove();
        throw;
    }
    journal.Remove();
}

// The one place where a save chooses its way to the disk.
//
// Through a new file, whenever a new file can stand in for the original in every respect: the
// bytes go to a new file in the same folder, which takes on everything else the original is,
// is synced, and replaces the original in one rename, so that a failure or a kill at any
// moment leaves either the whole original or the whole new file.
//
// Into the original itself, writing only the runs of bytes that change and undoing them on a
// failure, where a new file could not stand in:
// - the file has a second name (a hard link), which would go on holding the old bytes, or may
//   have one on a file system that does not tell (sshfs);
// - another program holds it open in a way that keeps a rename over it out;
// - where its bytes live has no name a new file could take;
// - or the replace finds it cannot be done faithfully: the folder takes no new file from this
//   user, the new file cannot be given the original's owner, mode, attributes or flags, or
//   the rename over the original is refused.
std::optional<TFileState> SaveOverOriginal(TSaveTarget& target, TSystemFile& original,
                                           const TFileState& state, const TImageContent& content,
                                           bool loadedHere,
                                           std::optional<std::uint64_t> savedHash) {
    const TRouteFacts facts = target.RouteFacts();
    const bool newFileMayStandIn =
        facts.Links == 1 && !facts.LinksUntold && !facts.HeldAgainstRename && !facts.TargetUnnamed;
    if (newFileMayStandIn) {
        const TPutNewFile put =
            PutNewFile(target, TNewFileRole::StandIn, TNaming::OverOriginal, content);
        if (put.Status.Done())
            return put.Written;
    }
    // The file the image was loaded from, found unchanged: only the changed runs are written.
    // Any other file is compared whole with the image, whose own file must still be the one
    // loaded once the plan has read it: its bytes are those written where the image changes
    // nothing.
    const auto size = static_cast<std::size_t>(state.Size);
    const TInPlacePlan plan =
        loadedHere ? PlanRunsWrite(original, content) : PlanInPlaceWrite(original, size, content);
    if (!loadedHere && !SourceAsLoaded(content))
        RaiseCannotCreate(content.Path,
                          std::string(content.Loaded ? SReasonChanged : SReasonNotReadBack));
    WriteThroughJournal(target, original, state, content, plan, loadedHere, savedHash);
    return std::nullopt;
}

// The fingerprint of the image's bytes, changes and all: what the file holds once saved.
// Nothing when the source no longer reads back at its size: the save then finds it changed.
std::optional<std::uint64_t> HashOfContent(const TImageContent& content) {
    if (!content.Source)
        return ContentHashOf({});
    if (!content.Loaded)
        return std::nullopt;
    if (content.Changes->Empty())
        return content.Loaded->Hash;
    TContentHash hash;
    const TReadResult read = ReadHashed(*content.Source, content.Size, [&](auto piece, auto at) {
        content.Changes->Overlay(piece, at);
        hash.Add(piece);
    });
    if (read.Outcome != TReadOutcome::Whole)
        return std::nullopt;
    return hash.Value();
}

bool SameFile(const TSystemFile& file, const TFileState& state) {
    const std::optional<TFileState> its = file.State();
    return its && its->Volume == state.Volume && its->Index == state.Index;
}

// Saves `content` through `target`; which new file it put under the name, when it made one.
std::optional<TFileState> SaveTo(TSaveTarget& target, const TImageContent& content, bool loadedHere,
                                 std::optional<std::uint64_t> savedHash) {
    const std::string& path = content.Path;
    if (TSystemFile* original = target.Original()) {
        const std::optional<TFileState> state = original->State();
        if (!state)
            RaiseCannotCreate(path, LastSystemReason());
        if (loadedHere && !StillAsKnown(*original, *state, *content.Loaded))
            RaiseCannotCreate(path, std::string(SReasonChanged));
        return SaveOverOriginal(target, *original, *state, content, loadedHere, savedHash);
    }
    // A file the image was loaded from that is gone now was deleted or renamed away by
    // someone else: writing the old image back would bring back what they removed.
    if (loadedHere)
        RaiseCannotCreate(path, std::string(SReasonGone));
    // There is no original to fall back on: a folder that takes no new file is the end.
    const TPutNewFile put = PutNewFile(target, TNewFileRole::NewSave, TNaming::Free, content);
    if (!put.Status.Done())
        RaiseCannotCreate(path, ReasonFor(put.Status));
    return put.Written;
}

} // namespace

void TFileImage::SaveToFile(const std::string& path) const {
    const std::int64_t started = ClockNow();
    const bool loadedHere = Known && Known->Path == path;
    std::unique_ptr<TSaveTarget> target;
    if (const TStatus opened = OpenSaveTarget(path, target); !opened.Done())
        RaiseCannotCreate(path, ReasonFor(opened));
    const TImageContent content = Content(path);
    // What the file will hold, read before the save changes what the source reads as.
    const std::optional<std::uint64_t> savedHash = HashOfContent(content);
    const std::optional<TFileState> written = SaveTo(*target, content, loadedHere, savedHash);

    // The image is now the file it saved, read from there from now on. The file holds this
    // image: a later save over it is no lost update, also once the image has changed again.
    std::unique_ptr<TSystemFile> saved = target->OpenSavedForReading(written);
    const std::optional<TFileState> now = target->CloseAndReadState();
    if (now && saved && savedHash && SameFile(*saved, *now)) {
        Source = std::move(saved);
        Runs.Clear();
        Known = TLoadedFile{path, *now, started, *savedHash};
    } else {
        // The save is done, but the file under the name cannot be told or read. The image keeps
        // its source and its changes (on Linux it reads as it did; on Windows, after a replace,
        // its source is no longer under the name and reads fail), but knows no file as loaded:
        // a later save of it is refused rather than proved.
        Known.reset();
    }
}

} // namespace moneypatch
