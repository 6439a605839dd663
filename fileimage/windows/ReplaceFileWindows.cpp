#include "ReplaceFileWindows.h"

#include "RemoveFileWindows.h"
#include "RetryWindows.h"

namespace moneypatch {
namespace {

bool Holds(const std::wstring& name, const TFileId& id) {
    const std::optional<TFileId> there = IdAt(name);
    return there && *there == id;
}

bool Free(const std::wstring& name) {
    return !IdAt(name) && (GetLastError() == ERROR_FILE_NOT_FOUND);
}

// Moves the file `id` from one name to a free one, waiting out a hold while the names are
// as they were. Never replaces: anything that took the name meanwhile is not ours.
bool Move(const std::wstring& from, const std::wstring& to, const TFileId& id) {
    return RetryWhileHeld(
        [&] { return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0; },
        [&] { return Holds(from, id) && Free(to); });
}

// What the backup name holds goes: the original, through the save's handle where it has
// one, or the copy some implementations make of it there instead of a rename. The name was
// free before the replace, so whatever it holds now is the replace's. The name is checked
// again once the handle is closed: wine reports the deletion of a file renamed by another
// handle done, but keeps it.
void RemoveOriginal(const TReplaceParts& parts) {
    if (parts.OriginalHandle && *parts.OriginalHandle) {
        if (Holds(parts.Backup, parts.Original))
            RemoveThroughHandle(parts.OriginalHandle->Get());
        parts.OriginalHandle->Reset();
    }
    if (const std::optional<TFileId> backup = IdAt(parts.Backup))
        Remove(parts.Backup, *backup);
}

// ReplaceFileW keeps both names on these too, by its documentation.
bool HeldOrKeptBoth(DWORD error) {
    return IsPassingHold(error) || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
           error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

} // namespace

TReplaceOutcome ReplaceKeepingIdentity(const TReplaceParts& parts) {
    // No flags: a merge that fails (no WRITE_DAC, say) must fail the replace, since the
    // new file would not be a faithful stand-in.
    const bool replaced = RetryWhileHeld(
        [&] {
            return ReplaceFileW(parts.Replaced.c_str(), parts.Replacement.c_str(),
                                parts.Backup.c_str(), 0, nullptr, nullptr) != 0;
        },
        [&] {
            return Holds(parts.Replaced, parts.Original) && Holds(parts.Replacement, parts.New) &&
                   Free(parts.Backup);
        },
        HeldOrKeptBoth);
    if (replaced) {
        RemoveOriginal(parts);
        return TReplaceOutcome::Replaced;
    }
    return SettleFailedReplace(GetLastError(), parts);
}

TReplaceOutcome SettleFailedReplace(DWORD error, const TReplaceParts& parts) {
    if (Holds(parts.Replaced, parts.New)) {
        RemoveOriginal(parts);
        return TReplaceOutcome::Replaced;
    }
    if (Holds(parts.Replaced, parts.Original))
        return TReplaceOutcome::OriginalInPlace;
    // Another file under the name is not ours to move away.
    if (!Free(parts.Replaced) || !Holds(parts.Backup, parts.Original))
        return TReplaceOutcome::Failed;
    // The original is under the backup's name and the new file, which already took over
    // its streams and attributes, under its own: finish the move.
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 && Holds(parts.Replacement, parts.New) &&
        Move(parts.Replacement, parts.Replaced, parts.New)) {
        RemoveOriginal(parts);
        return TReplaceOutcome::Replaced;
    }
    // Every other documented failure keeps both names, but the state is checked rather
    // than trusted: an original found under the backup's name is put back.
    return Move(parts.Backup, parts.Replaced, parts.Original) ? TReplaceOutcome::OriginalInPlace
                                                              : TReplaceOutcome::Failed;
}

std::wstring WhereTheFilesAre(const TReplaceParts& parts) {
    const auto where = [](const TFileId& id, const std::wstring& first,
                          const std::wstring& second) -> std::wstring {
        const std::wstring& at = Holds(first, id) ? first : Holds(second, id) ? second : L"";
        if (at.empty())
            return L"cannot be found";
        // Shown without the \\?\ prefix, as the user wrote the path.
        return L"is " + (at.starts_with(L"\\\\?\\UNC\\") ? L"\\" + at.substr(7)
                         : at.starts_with(L"\\\\?\\")    ? at.substr(4)
                                                         : at);
    };
    return L"the original " + where(parts.Original, parts.Replaced, parts.Backup) +
           L", the new file " + where(parts.New, parts.Replaced, parts.Replacement);
}

} // namespace moneypatch
