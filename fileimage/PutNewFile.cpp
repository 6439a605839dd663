#include "PutNewFile.h"

#include "Errors.h"
#include "FileReasons.h"

#include <functional>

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
        // A file that cannot be what its role asks is Refused; any other failure is an error.
        if (TStatus taken = file->TakeOnBeforeBytes(); !taken.Done()) {
            if (taken.Answer != TAnswer::Refused)
                RaiseFor(path, taken);
            return {taken};
        }
        fill(file->Open());
        if (TStatus taken = file->TakeOnAfterBytes(); !taken.Done()) {
            if (taken.Answer != TAnswer::Refused)
                RaiseFor(path, taken);
            return {taken};
        }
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
