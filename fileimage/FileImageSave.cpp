#include "ChangedSinceLoad.h"
#include "ContentHash.h"
#include "Errors.h"
#include "FileImage.h"
#include "FileReasons.h"
#include "SaveTarget.h"
#include "WriteIntoOriginal.h"

namespace moneypatch {
namespace {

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
void SaveOverOriginal(TSaveTarget& target, TSystemFile& original, const TFileState& state,
                      std::span<const std::uint8_t> bytes, const TLoadedFile* known,
                      const std::string& path) {
    const TRouteFacts facts = target.RouteFacts();
    const bool newFileMayStandIn =
        facts.Links == 1 && !facts.LinksUntold && !facts.HeldAgainstRename && !facts.TargetUnnamed;
    if (newFileMayStandIn && target.ReplaceThroughNewFile(bytes) == TNewFileOutcome::Done)
        return;
    // The whole file is read to find the changed runs: it must be the one loaded, whatever its
    // times said.
    const std::optional<std::uint64_t> expected =
        known ? std::optional<std::uint64_t>(known->Hash) : std::nullopt;
    if (!WriteIntoOriginal(original, static_cast<std::size_t>(state.Size), bytes, expected))
        RaiseCannotCreate(path, std::string(SReasonChanged));
}

} // namespace

void TFileImage::SaveToFile(const std::string& path) const {
    const std::int64_t started = ClockNow();
    const bool loadedHere = Known && Known->Path == path;
    const std::unique_ptr<TSaveTarget> target = OpenSaveTarget(path);
    const std::span<const std::uint8_t> bytes = Buffer.Bytes();

    if (TSystemFile* original = target->Original()) {
        const std::optional<TFileState> state = original->State();
        if (!state)
            RaiseCannotCreate(path, LastSystemReason());
        if (loadedHere && !StillAsKnown(*original, *state, *Known))
            RaiseCannotCreate(path, std::string(SReasonChanged));
        SaveOverOriginal(*target, *original, *state, bytes, loadedHere ? &*Known : nullptr, path);
    } else {
        // A file the image was loaded from that is gone now was deleted or renamed away by
        // someone else: writing the old image back would bring back what they removed.
        if (loadedHere)
            RaiseCannotCreate(path, std::string(SReasonGone));
        const TNewFileOutcome made = target->CreateNewFile(bytes);
        if (made == TNewFileOutcome::NameTaken)
            RaiseCannotCreate(path, std::string(SReasonNewName));
        // Each system raises itself where no file could be made; anything but a file made is
        // still never taken for one.
        if (made != TNewFileOutcome::Done)
            RaiseCannotCreate(path, LastSystemReason());
    }

    // The file now holds this image: a later save over it is no lost update, also once the
    // image has changed again. The fingerprint comes from memory, with no second read.
    if (const std::optional<TFileState> now = target->CloseAndReadState())
        Known = TLoadedFile{path, *now, started, ContentHashOf(bytes)};
    else
        Known.reset();
}

} // namespace moneypatch
