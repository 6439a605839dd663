#include "ReplaceFileWindows.h"

namespace moneypatch {
namespace {

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Missing(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
           GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool Move(const std::wstring& from, const std::wstring& to) {
    // No replacing: the target name is known to be free, and anything that took it
    // meanwhile is not ours to overwrite.
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
}

} // namespace

ReplaceOutcome ReplaceKeepingIdentity(const std::wstring& replaced, const std::wstring& replacement,
                                      const std::wstring& backup) {
    // No flags: a merge that fails (no WRITE_DAC, say) must fail the replace, since the
    // new file would not be a faithful stand-in.
    if (ReplaceFileW(replaced.c_str(), replacement.c_str(), backup.c_str(), 0, nullptr, nullptr)) {
        DeleteFileW(backup.c_str());
        return ReplaceOutcome::Replaced;
    }
    return SettleFailedReplace(GetLastError(), replaced, replacement, backup);
}

ReplaceOutcome SettleFailedReplace(DWORD error, const std::wstring& replaced,
                                   const std::wstring& replacement, const std::wstring& backup) {
    // The original is under the backup's name and the new file, which already took over
    // its streams and attributes, under its own: finish the move.
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 && Missing(replaced) && Exists(replacement) &&
        Move(replacement, replaced)) {
        DeleteFileW(backup.c_str());
        return ReplaceOutcome::Replaced;
    }
    // Every other documented failure keeps both names, but the state is checked rather
    // than trusted: an original found under the backup's name is put back.
    if (Missing(replaced) && Exists(backup))
        return Move(backup, replaced) ? ReplaceOutcome::OriginalInPlace : ReplaceOutcome::Failed;
    return Exists(replaced) ? ReplaceOutcome::OriginalInPlace : ReplaceOutcome::Failed;
}

} // namespace moneypatch
