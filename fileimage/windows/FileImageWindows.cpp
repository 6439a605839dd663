#include "Errors.h"
#include "FileImage.h"
#include "FileIoWindows.h"
#include "ReplaceFileWindows.h"
#include "TemporaryFileWindows.h"
#include "UniqueHandle.h"
#include "WideText.h"
#include "WriteInPlaceWindows.h"

#include <optional>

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

// What tells one version of a file from another: which file it is, its size and the time
// every write changes.
TFileState StateOf(const BY_HANDLE_FILE_INFORMATION& info) {
    TFileState state;
    state.Volume = info.dwVolumeSerialNumber;
    state.Index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    state.Size =
        static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
    state.Modified =
        static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                  info.ftLastWriteTime.dwLowDateTime);
    return state;
}

bool SameVersion(const TFileState& a, const TFileState& b) {
    return a.Volume == b.Volume && a.Index == b.Index && a.Size == b.Size &&
           a.Modified == b.Modified;
}

std::optional<TFileState> StateAt(const std::wstring& path) {
    UniqueHandle file(CreateFileW(path.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !GetFileInformationByHandle(file.Get(), &info))
        return std::nullopt;
    return StateOf(info);
}

// Saves `bytes` over `path`; `loaded` is the file's state when the image was read from it,
// if it was, so that a file someone else saved since is refused rather than overwritten.
void SaveBytes(const std::string& path, std::span<const std::uint8_t> bytes,
               const TFileState* loaded);

} // namespace

void TFileImage::LoadFromFile(const std::string& path) {
    Buffer.Allocate(0);
    Known.reset();
    // Others may read meanwhile, nobody may write.
    UniqueHandle file(CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || GetFileType(file.Get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.Get(), &size) ||
        !GetFileInformationByHandle(file.Get(), &info))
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
    Known = TLoadedFile{path, StateOf(info), 0, 0};
}

void TFileImage::SaveToFile(const std::string& path) const {
    SaveBytes(path, Buffer.Bytes(), Known && Known->Path == path ? &Known->State : nullptr);
    // The file now holds this image (read once the file is closed, when its time is final):
    // a later save of it over the file is no lost update.
    const std::optional<TFileState> state = StateAt(WideFromUtf8(path));
    if (state)
        Known = TLoadedFile{path, *state, 0, 0};
    else
        Known.reset();
}

namespace {

void SaveBytes(const std::string& path, std::span<const std::uint8_t> bytes,
               const TFileState* loaded) {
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
        SaveAsNewFile(path, target, bytes);
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(original.Get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(original.Get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
        RaiseCannotCreate(path);
    // Nothing holds the file between the load and the save: another program may have saved
    // it meanwhile, and writing now would undo its save while it reports success.
    if (loaded && !SameVersion(*loaded, StateOf(info)))
        RaiseCannotCreate(path);
    // Where the bytes live: for a symbolic link its target, so that the link stays a link.
    const bool link =
        attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    const std::wstring final = link ? FinalPathOf(original.Get()) : ExtendedPath(target);

    // A second hard link would keep the old bytes under a new file, and a link whose
    // target cannot be named would be replaced itself: write into the file instead.
    if (info.nNumberOfLinks > 1 || final.empty()) {
        WriteInPlace(original.Get(), bytes);
        return;
    }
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
        WriteInPlace(original.Get(), bytes);
        return;
    case ReplaceOutcome::Failed:
        RaiseCannotCreate(path);
    }
}

} // namespace

} // namespace moneypatch
