#include "Errors.h"
#include "FileImage.h"
#include "FileIoWindows.h"
#include "ReplaceFileWindows.h"
#include "TemporaryFileWindows.h"
#include "UniqueHandle.h"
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

// A new file under a name nobody uses yet: the bytes go to a temporary file first, which
// then takes the name in one move.
void SaveAsNewFile(const std::string& path, const std::wstring& target,
                   std::span<const std::uint8_t> bytes) {
    const std::wstring final = ExtendedPath(target);
    if (final.empty())
        RaiseCannotCreate(path);
    TemporaryFile temporary(FolderOf(final));
    if (!temporary)
        RaiseCannotCreate(path);
    if (!WriteFully(temporary.Get(), bytes) || !FlushFileBuffers(temporary.Get()))
        WriteFailed();
    temporary.Close();
    if (!MoveFileExW(temporary.Name().c_str(), final.c_str(), MOVEFILE_WRITE_THROUGH))
        RaiseCannotCreate(path);
    temporary.Release();
}

} // namespace

void TFileImage::LoadFromFile(const std::string& path) {
    Buffer.Allocate(0);
    // Others may read meanwhile, nobody may write.
    UniqueHandle file(CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || GetFileType(file.Get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.Get(), &size))
        RaiseCannotOpen(path);
    if (size.QuadPart > MaxImageSize)
        throw EFOpenError(FormatErrorMessage(SFTooLarge, path));

    const auto length = static_cast<std::size_t>(size.QuadPart);
    Buffer.Allocate(length);
    bool failed = false;
    std::size_t got = ReadFully(file.Get(), Buffer.Bytes().data(), length, failed);
    std::uint8_t extra = 0;
    bool extraFailed = false;
    if (failed || got != length || ReadFully(file.Get(), &extra, 1, extraFailed) != 0) {
        Buffer.Allocate(0);
        throw EReadError(std::string(SReadError));
    }
}

void TFileImage::SaveToFile(const std::string& path) const {
    const std::wstring target = WideFromUtf8(path);
    // Checked as well as refused by the open below: a privileged caller could open a
    // read-only file for writing all the same.
    DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        RaiseCannotCreate(path);
    // Opening the original for writing proves it is neither read-only nor being written
    // elsewhere, and keeps other writers out until the save is done. Readers that let
    // others write may stay; deleting is shared so that the replace can rename it.
    UniqueHandle original(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!original) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            RaiseCannotCreate(path);
        SaveAsNewFile(path, target, Buffer.Bytes());
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(original.Get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(original.Get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
        RaiseCannotCreate(path);
    // Where the bytes live: for a symbolic link its target, so that the link stays a link.
    const bool link =
        attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    const std::wstring final = link ? FinalPathOf(original.Get()) : ExtendedPath(target);

    // A second hard link would keep the old bytes under a new file, and a link whose
    // target cannot be named would be replaced itself: write into the file instead.
    if (info.nNumberOfLinks > 1 || final.empty()) {
        WriteInPlace(original.Get(), Buffer.Bytes());
        return;
    }
    TemporaryFile temporary(FolderOf(final));
    if (!temporary) {
        // The folder takes no new file, but the file itself may be written.
        if (GetLastError() != ERROR_ACCESS_DENIED)
            RaiseCannotCreate(path);
        WriteInPlace(original.Get(), Buffer.Bytes());
        return;
    }
    if (!WriteFully(temporary.Get(), Buffer.Bytes()) || !FlushFileBuffers(temporary.Get()))
        WriteFailed();
    temporary.SetAttributes(info.dwFileAttributes & KeptMarks);
    temporary.Close();

    const std::wstring backup = FreeNameIn(FolderOf(final), L".bak");
    if (backup.empty())
        RaiseCannotCreate(path);
    switch (ReplaceKeepingIdentity(final, temporary.Name(), backup)) {
    case ReplaceOutcome::Replaced:
        temporary.Release();
        return;
    case ReplaceOutcome::OriginalInPlace:
        // The new file could not stand in for the original; the original takes the bytes.
        WriteInPlace(original.Get(), Buffer.Bytes());
        return;
    case ReplaceOutcome::Failed:
        RaiseCannotCreate(path);
    }
}

} // namespace moneypatch
