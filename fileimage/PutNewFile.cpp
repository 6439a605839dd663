#include "PutNewFile.h"

#include "Errors.h"
#include "FileReasons.h"

#include <functional>
#include <vector>

namespace moneypatch {
namespace {

[[noreturn]] void RaiseFor(const std::string& path, const TStatus& status) {
    if (status.Answer == TAnswer::MovedAside) {
        // Neither file is the user's save under its name: the message says where each is.
        EFCreateError error(FormatErrorMessage(SFCreateError, path) + ": " + status.Reason);
        error.NamedFile = path;
        error.SaveMovedAside = true;
        throw error;
    }
    RaiseCannotCreate(path, ReasonFor(status));
}

// What a new file takes on for its role, before its bytes and after, and whether it must.
struct TTakeOnStep {
    TTakeOn What;
    bool Required;
};
struct TTakeOnPlan {
    std::vector<TTakeOnStep> Before, After;
};

// The order that keeps it all: the owner first, since giving a file away clears setuid and
// setgid; the inode flags while the file is empty; a private mode before the bytes, which also
// finds out a file system that takes no mode (fusefat) before a whole copy is written; then the
// bytes, since a write clears set-id bits too, and file capabilities; then mode and attributes.
TTakeOnPlan TakeOnFor(TNewFileRole role) {
    switch (role) {
    case TNewFileRole::StandIn:
        // The original's exact double, or none: the save then writes into the original.
        return {{{TTakeOn::Owner, true}, {TTakeOn::Flags, true}, {TTakeOn::PrivateMode, true}},
                {{TTakeOn::Permissions, true}}};
    case TNewFileRole::Backup:
        // What can be kept of the save, and never more access for anyone.
        return {{{TTakeOn::OwnerOrGroup, false}, {TTakeOn::Flags, false}},
                {{TTakeOn::SafePermissions, true}}};
    case TNewFileRole::NewSave:
    case TNewFileRole::Journal:
        break;
    }
    return {};
}

// Refused when a step the role requires is refused; any other failure is an error.
TStatus TakeOnSteps(TNewFile& file, const std::vector<TTakeOnStep>& steps,
                    const std::string& path) {
    for (const TTakeOnStep& step : steps) {
        const TStatus taken = file.TakeOn(step.What);
        if (taken.Done() || (!step.Required && taken.Answer == TAnswer::Refused))
            continue;
        if (taken.Answer != TAnswer::Refused)
            RaiseFor(path, taken);
        return taken;
    }
    return Done();
}

TPutNewFile Put(TNewFilePlace& place, TNewFileRole role, TNaming naming,
                const std::function<void(TSystemFile&)>& fill, const std::string& path) {
    // What a killed run left here goes first: it would take the room this file needs.
    place.RemoveLeftovers();
    TStatus last = Answered(TAnswer::Failed);
    for (int kind = 0; kind < place.NewFileKinds(); ++kind) {
        std::unique_ptr<TNewFile> file;
        const TStatus made = place.MakeNewFile(kind, role, file);
        if (made.Answer == TAnswer::NotThisWay) {
            last = made;
            continue;
        }
        if (made.Answer == TAnswer::Refused)
            return {made};
        if (!made.Done())
            RaiseFor(path, made);
        const TTakeOnPlan takeOn = TakeOnFor(role);
        if (TStatus taken = TakeOnSteps(*file, takeOn.Before, path); !taken.Done())
            return {taken};
        fill(file->Open());
        if (TStatus taken = TakeOnSteps(*file, takeOn.After, path); !taken.Done())
            return {taken};
        if (!file->Open().Sync())
            throw EWriteError(std::string(SWriteError), LastSystemReason());
        const std::optional<TFileState> written = file->Identity();
        const TStatus named = file->TakeName(naming);
        switch (named.Answer) {
        case TAnswer::Done:
            place.SyncFolder();
            return {named, written};
        case TAnswer::NameTaken:
        case TAnswer::Refused:
            return {named};
        case TAnswer::NotThisWay:
            last = named;
            continue;
        default:
            RaiseFor(path, named);
        }
    }
    // No kind of file could be made or named here.
    RaiseFor(path, last);
}

} // namespace

TPutNewFile PutNewFile(TNewFilePlace& place, TNewFileRole role, TNaming naming,
                       const TImageContent& content) {
    // Another file's blocks are not shared with a new save: it is a file of its own.
    const bool mayShare = role != TNewFileRole::NewSave;
    return Put(
        place, role, naming, [&](TSystemFile& file) { WriteContent(file, content, mayShare); },
        content.Path);
}

TPutNewFile PutNewFile(TNewFilePlace& place, TNewFileRole role, TNaming naming,
                       std::span<const std::uint8_t> bytes, const std::string& path) {
    return Put(
        place, role, naming,
        [&](TSystemFile& file) {
            if (!bytes.empty() && !file.WriteAt(bytes, 0))
                throw EWriteError(std::string(SWriteError), LastSystemReason());
        },
        path);
}

} // namespace moneypatch
