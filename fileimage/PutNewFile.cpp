#include "PutNewFile.h"

#include "Errors.h"
#include "FileReasons.h"

namespace moneypatch {
namespace {

[[noreturn]] void RaiseFor(const TImageContent& content, const TStatus& status) {
    if (status.Answer == TAnswer::MovedAside) {
        // Neither file is the user's save under its name: the message says where each is.
        EFCreateError error(FormatErrorMessage(SFCreateError, content.Path) + ": " + status.Reason);
        error.NamedFile = content.Path;
        error.SaveMovedAside = true;
        throw error;
    }
    RaiseCannotCreate(content.Path, ReasonFor(status));
}

} // namespace

TPutNewFile PutNewFile(TNewFilePlace& place, TNewFileRole role, TNaming naming,
                       const TImageContent& content) {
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
            RaiseFor(content, made);
        if (TStatus taken = file->TakeOnBeforeBytes(); !taken.Done())
            return {taken};
        // Another file's blocks are not shared with a new save: it is a file of its own.
        WriteContent(file->Open(), content, role != TNewFileRole::NewSave);
        if (TStatus taken = file->TakeOnAfterBytes(); !taken.Done())
            return {taken};
        if (!file->Open().Sync())
            throw EWriteError(std::string(SWriteError), LastSystemReason());
        const std::optional<TFileState> written = file->Open().State();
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
            RaiseFor(content, named);
        }
    }
    // No kind of file could be made or named here.
    RaiseFor(content, last);
}

} // namespace moneypatch
