#include "SaveThroughNewFileWindows.h"

#include "Errors.h"
#include "FileIoWindows.h"
#include "ReplaceFileWindows.h"
#include "RetryWindows.h"
#include "SaveStepWindows.h"
#include "TemporaryFileWindows.h"
#include "WideText.h"
#include "WriteInPlaceWindows.h"

namespace moneypatch {
namespace {

[[noreturn]] void WriteFailed() {
    throw EWriteError(std::string(SWriteError));
}

// The marks a new file takes over itself; ReplaceFileW is documented to merge them too,
// but not every implementation does.
constexpr DWORD KeptMarks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

} // namespace

void SaveThroughNewFile(const std::string& path, UniqueHandle& original, DWORD attributes,
                        const std::wstring& final, std::span<const std::uint8_t> bytes) {
    const std::optional<FileId> originalId = IdOf(original.Get());
    if (!originalId)
        RaiseCannotCreate(path);
    TemporaryFile temporary(FolderOf(final));
    if (!temporary) {
        // The folder takes no new file, but the file itself may be written.
        if (GetLastError() != ERROR_ACCESS_DENIED)
            RaiseCannotCreate(path);
        WriteInPlace(original.Get(), bytes);
        return;
    }
    if (!WriteFully(temporary.Get(), bytes) || !FlushFileBuffers(temporary.Get()))
        WriteFailed();
    temporary.SetAttributes(attributes & KeptMarks);
    if (!temporary.Close())
        RaiseCannotCreate(path);
    RunStepBeforeReplace(temporary.Name());

    const std::wstring backup = FreeNameIn(FolderOf(final), L".bak");
    if (backup.empty())
        RaiseCannotCreate(path);
    const ReplaceParts parts{final,       temporary.Name(), backup,
                             *originalId, temporary.Id(),   &original};
    switch (ReplaceKeepingIdentity(parts)) {
    case ReplaceOutcome::Replaced:
        temporary.Release();
        return;
    case ReplaceOutcome::OriginalInPlace:
        // The new file could not stand in for the original; the original takes the bytes,
        // and the new file goes as this returns.
        WriteInPlace(original.Get(), bytes);
        return;
    case ReplaceOutcome::Failed:
        // Neither file is the user's save under its name: both stay where they are, named.
        temporary.Release();
        throw EFCreateError(FormatErrorMessage(SFCreateError, path) + ": " +
                            Utf8FromWide(WhereTheFilesAre(parts)));
    }
}

void SaveAsNewFile(const std::string& path, const std::wstring& final,
                   std::span<const std::uint8_t> bytes) {
    TemporaryFile temporary(FolderOf(final));
    if (!temporary)
        RaiseCannotCreate(path);
    if (!WriteFully(temporary.Get(), bytes) || !FlushFileBuffers(temporary.Get()))
        WriteFailed();
    if (!temporary.Close())
        RaiseCannotCreate(path);
    const std::wstring& from = temporary.Name();
    if (!RetryWhileHeld(
            [&] { return MoveFileExW(from.c_str(), final.c_str(), MOVEFILE_WRITE_THROUGH) != 0; }))
        RaiseCannotCreate(path);
    temporary.Release();
}

} // namespace moneypatch
