#include "ContentHash.h"
#include "Errors.h"
#include "FileImage.h"
#include "FileIoWindows.h"
#include "FileReasons.h"
#include "FileStateWindows.h"
#include "RetryWindows.h"
#include "SaveThroughNewFileWindows.h"
#include "UniqueHandle.h"
#include "WideText.h"
#include "WriteInPlaceWindows.h"

#include <algorithm>
#include <optional>

namespace moneypatch {
namespace {

// Read a mebibyte at a time, so that each piece is hashed while it is still in the cache.
constexpr std::size_t ReadPiece = std::size_t{1} << 20;

// A name that holds a file now: worth waiting for while another program holds it.
bool NamesAFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

UniqueHandle OpenWaiting(const std::wstring& path, DWORD access, DWORD share) {
    UniqueHandle file;
    RetryWhileHeld(
        [&] {
            file = UniqueHandle(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
            return static_cast<bool>(file);
        },
        [&] { return NamesAFile(path); });
    return file;
}

std::optional<TFileState> StateAt(const std::wstring& path) {
    UniqueHandle file(CreateFileW(path.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file ? StateOf(file.Get()) : std::nullopt;
}

// Saves `bytes` over `path`; `loaded` is the file as the image was read from it, if it
// was, so that a file someone else saved since is refused rather than overwritten.
void SaveBytes(const std::string& path, std::span<const std::uint8_t> bytes,
               const TLoadedFile* loaded);

} // namespace

void TFileImage::LoadFromFile(const std::string& path) {
    Buffer.Allocate(0);
    Known.reset();
    const std::wstring wide = ExtendedPath(WideFromUtf8(path));
    if (wide.empty())
        RaiseCannotOpen(path);
    // Others may read meanwhile, nobody may write.
    UniqueHandle file = OpenWaiting(wide, GENERIC_READ, FILE_SHARE_READ);
    LARGE_INTEGER size{};
    std::optional<TFileState> state;
    if (!file)
        RaiseCannotOpen(path, SystemReason(GetLastError()));
    if (GetFileType(file.Get()) != FILE_TYPE_DISK)
        RaiseCannotOpen(path, std::string(SReasonNotAFile));
    if (!GetFileSizeEx(file.Get(), &size) || !(state = StateOf(file.Get())))
        RaiseCannotOpen(path, SystemReason(GetLastError()));
    if (size.QuadPart > MaxImageSize)
        throw EFOpenError(FormatErrorMessage(SFTooLarge, path));

    const auto length = static_cast<std::size_t>(size.QuadPart);
    Buffer.Allocate(length);
    const std::int64_t started = ClockNow();
    TContentHash hash;
    std::uint8_t* const data = Buffer.Bytes().data();
    bool failed = false;
    std::size_t got = 0;
    while (!failed && got < length) {
        const std::size_t want = std::min(ReadPiece, length - got);
        const std::size_t piece = ReadFully(file.Get(), data + got, want, failed);
        hash.Add({data + got, piece});
        got += piece;
        if (piece != want)
            break;
    }
    std::uint8_t extra = 0;
    bool extraFailed = false;
    if (failed || got != length || ReadFully(file.Get(), &extra, 1, extraFailed) != 0) {
        Buffer.Allocate(0);
        throw EReadError(std::string(SReadError));
    }
    Known = TLoadedFile{path, *state, started, hash.Value()};
}

void TFileImage::SaveToFile(const std::string& path) const {
    // The save's own state is known as a load's would be: its bytes, and the clock before
    // it began, so that the next save of this image reads the file again only when the
    // times cannot tell.
    const std::int64_t started = ClockNow();
    SaveBytes(path, Buffer.Bytes(), Known && Known->Path == path ? &*Known : nullptr);
    // Read once the file is closed, when its times are final.
    const std::optional<TFileState> state = StateAt(ExtendedPath(WideFromUtf8(path)));
    if (state)
        Known = TLoadedFile{path, *state, started, ContentHashOf(Buffer.Bytes())};
    else
        Known.reset();
}

namespace {

// Nothing holds the file between the load and the save: another program may have saved it
// meanwhile, and writing now would undo its save while it reports success.
bool ChangedSinceLoad(HANDLE original, const TFileState& now, const TLoadedFile& loaded) {
    switch (CompareWithLoad(loaded, now)) {
    case TChangeVerdict::Unchanged:
        return false;
    case TChangeVerdict::OtherBytes:
        return true;
    case TChangeVerdict::ReadAgain:
        break;
    }
    const std::optional<std::uint64_t> hash = ContentHashOfFile(original);
    return !hash || *hash != loaded.Hash;
}

void SaveBytes(const std::string& path, std::span<const std::uint8_t> bytes,
               const TLoadedFile* loaded) {
    const std::wstring target = ExtendedPath(WideFromUtf8(path));
    if (target.empty())
        RaiseCannotCreate(path);
    // Checked as well as refused by the open below: a privileged caller could open a
    // read-only file for writing all the same.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        RaiseCannotCreate(path, std::string(SReasonReadOnly));
    // Opening the original for writing proves it is neither read-only nor being written
    // elsewhere, and keeps other writers out until the save is done. Readers that let
    // others write may stay; deleting is shared so that the replace can rename it, and
    // asked for so that the original, once replaced, goes through this handle.
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_DELETE;
    bool mayDelete = true;
    UniqueHandle original = OpenWaiting(target, GENERIC_READ | GENERIC_WRITE | DELETE, share);
    if (!original && IsPassingHold(GetLastError())) {
        // Held still by a reader that does not share deletion: no replace can be done while
        // it stays, but the file may be written.
        mayDelete = false;
        original =
            UniqueHandle(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    if (!original) {
        // A save that is gone since the load is not brought back from a stale image.
        if (GetLastError() != ERROR_FILE_NOT_FOUND || loaded)
            RaiseCannotCreate(path);
        SaveAsNewFile(path, target, bytes);
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const std::optional<TFileState> state = StateOf(original.Get());
    if (GetFileType(original.Get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(original.Get(), &info) || !state ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
        RaiseCannotCreate(path);
    if (loaded && ChangedSinceLoad(original.Get(), *state, *loaded))
        RaiseCannotCreate(path, std::string(SReasonChanged));
    // Where the bytes live: for a symbolic link its target, so that the link stays a link.
    const bool link =
        attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    const std::wstring final = link ? FinalPathOf(original.Get()) : target;

    // A second hard link would keep the old bytes under a new file, and a link whose
    // target cannot be named would be replaced itself: write into the file instead.
    if (!mayDelete || info.nNumberOfLinks > 1 || final.empty()) {
        WriteInPlace(original.Get(), bytes);
        return;
    }
    SaveThroughNewFile(path, original, info.dwFileAttributes, final, bytes);
}

} // namespace

} // namespace moneypatch
