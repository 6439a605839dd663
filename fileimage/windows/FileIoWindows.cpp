// The open file on Windows: whole reads and writes at an offset, its state, and the paths a
// save works with.
#include "FileIoWindows.h"

#include "FileStateWindows.h"
#include "RetryWindows.h"
#include "WideText.h"

#include <algorithm>

namespace moneypatch {
namespace {

// ReadFile and WriteFile move at most a DWORD's worth per call; large chunks keep calls few.
constexpr DWORD Chunk = 1u << 30;

// A path with this prefix goes to the file system without further parsing, so dots and forward
// slashes must be resolved before it is added.
constexpr std::wstring_view ExtendedPrefix = L"\\\\?\\";

// Splits the offset into the two 32-bit halves an OVERLAPPED holds. An offset of 5 GiB,
// 0x140000000, gives OffsetHigh 1 and Offset 0x40000000.
OVERLAPPED At(std::int64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return at;
}

// Both separators count, as they do for Windows itself.
std::size_t LastSeparator(const std::string& path) {
    return path.find_last_of("\\/");
}

// Writes all of `bytes`, from `offset` when given, else from the current position.
bool WriteAll(HANDLE file, std::span<const std::uint8_t> bytes,
              std::optional<std::int64_t> offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // The minimum is taken in size_t before the cast: exactly 4 GiB left would otherwise
        // become a DWORD of 0. A buffer of 2.5 GiB asks for 1 GiB, 1 GiB and then 0.5 GiB.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, Chunk));
        DWORD put = 0;
        // Rebuilt each round, since a call may write less than asked. Without an offset a null
        // pointer is passed instead, and the handle's own position moves on by itself.
        OVERLAPPED at = At(offset.value_or(0) + static_cast<std::int64_t>(done));
        if (!WriteFile(file, bytes.data() + done, want, &put, offset ? &at : nullptr))
            return false;
        // A success that wrote nothing would repeat forever. WriteFile set no error for it, so one
        // is set here for the caller to report.
        if (put == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        done += put;
    }
    return true;
}

} // namespace

bool WriteFully(HANDLE file, std::span<const std::uint8_t> bytes) {
    return WriteAll(file, bytes, std::nullopt);
}

// Gives the count read, smaller than the buffer when the file ends first; nothing means an error,
// even if some bytes had already arrived.
std::optional<std::size_t> TOpenFile::ReadAt(std::span<std::uint8_t> buffer,
                                             std::int64_t offset) const {
    // Lives until the end of the call, because `file` below is only a copy of its handle. All
    // chunks of one call thus come from the same opened file.
    const TUniqueHandle reopened = Id ? Opened() : TUniqueHandle();
    if (Id && !reopened)
        return std::nullopt;
    const HANDLE file = Id ? reopened.Get() : Get();
    std::size_t done = 0;
    while (done < buffer.size()) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - done, Chunk));
        DWORD got = 0;
        OVERLAPPED at = At(offset + static_cast<std::int64_t>(done));
        if (!ReadFile(file, buffer.data() + done, want, &got, &at)) {
            // A read from the end or past it, through an offset, ends this way.
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            return std::nullopt;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// Unlike ReadAt, this uses only the held handle and opens nothing again, so writing has to come
// before LetOthersWrite.
bool TOpenFile::WriteAt(std::span<const std::uint8_t> bytes, std::int64_t offset) {
    return WriteAll(Get(), bytes, offset);
}

// Sets the end directly, with no need to move the handle's current position there first.
bool TOpenFile::Resize(std::int64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    return SetFileInformationByHandle(Get(), FileEndOfFileInfo, &end, sizeof end) != 0;
}

bool TOpenFile::Sync() {
    return FlushFileBuffers(Get()) != 0;
}

bool TOpenFile::SetModifiedNow() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // The two nulls leave the creation and last access times as they are.
    return SetFileTime(Get(), nullptr, nullptr, &now) != 0;
}

std::optional<TFileState> TOpenFile::State() const {
    if (Id) {
        const TUniqueHandle reopened = Opened();
        return reopened ? StateOf(reopened.Get()) : std::nullopt;
    }
    return StateOf(Get());
}

// Gathers the path and the ID while the handle can still be asked, and only then closes it. On
// failure nothing is let go and reads go on through the handle.
bool TOpenFile::LetOthersWrite() {
    if (Id)
        return true;
    if (Place.empty())
        Place = FinalPathOf(Get());
    const std::optional<TFileId> id = IdOf(Get());
    if (Place.empty() || !id)
        return false;
    // From here on a set Id is what sends ReadAt and State through Opened.
    Id = id;
    File.Reset();
    // Only forgotten, not closed: a borrowed handle is its owner's to close.
    Borrowed = nullptr;
    return true;
}

TUniqueHandle TOpenFile::Opened() const {
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // Another program's moment with the file (a scanner, the game writing) is waited out.
    TUniqueHandle file = OpenWaiting(Place, GENERIC_READ, share);
    // Id is set whenever this is called, so a file whose ID cannot be read compares unequal and is
    // turned away too.
    if (file && IdOf(file.Get()) != Id) {
        // Another file under the name by now: it holds none of this file's bytes.
        SetLastError(ERROR_FILE_INVALID);
        return {};
    }
    return file;
}

bool TOpenFile::CloneFrom(const TSystemFile&) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
}

bool TOpenFile::CopyFrom(const TSystemFile&, std::int64_t) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
}

std::wstring ExtendedPath(const std::wstring& path) {
    if (path.starts_with(ExtendedPrefix))
        return path;
    // Asked without a buffer, the call gives the size needed with the closing null; asked with
    // one, the length without it. For C:\a.sav that is 9, then 8.
    DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return {};
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    // A length that does not fit means the answer grew between the two calls, as when the current
    // directory changed.
    if (length == 0 || length >= full.size())
        return {};
    full.resize(length);
    // Tested before the network form, since a device path also begins with two backslashes.
    if (full.starts_with(L"\\\\.\\"))
        return full; // a device: left as it is, and refused later as no disk file
    // Dropping one backslash lets the rest follow UNC: \\server\saves\a becomes
    // \\?\UNC\server\saves\a.
    if (full.starts_with(L"\\\\"))
        return std::wstring(ExtendedPrefix) + L"UNC" + full.substr(1);
    return std::wstring(ExtendedPrefix) + full;
}

std::wstring FinalPathOf(HANDLE file) {
    constexpr DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    DWORD length = GetFinalPathNameByHandleW(file, nullptr, 0, flags);
    if (length == 0)
        return {};
    std::wstring path(length, L'\0');
    length = GetFinalPathNameByHandleW(file, path.data(), length, flags);
    // As in ExtendedPath: the file may have been renamed to a longer path between the calls.
    if (length == 0 || length >= path.size())
        return {};
    path.resize(length);
    // Always the \\?\ form (\\?\C:\… or \\?\UNC\…), but make sure of it.
    return ExtendedPath(path);
}

// The result has no closing backslash: \\?\C:\saves\a.sav gives \\?\C:\saves. Forward slashes need
// no care, as GetFullPathNameW has turned them into backslashes.
std::wstring WideFolderOf(const std::wstring& path) {
    auto slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

std::string FolderOf(const std::string& path) {
    const std::wstring full = ExtendedPath(WideFromUtf8(path));
    if (full.empty()) {
        const auto slash = LastSeparator(path);
        return slash == std::string::npos ? "." : path.substr(0, slash);
    }
    return Utf8FromWide(WideFolderOf(full));
}

std::string NameIn(const std::string& path) {
    const auto slash = LastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Compares spelling, not files: case is ignored and relative paths are made absolute, but two hard
// links to one file count as different.
bool SamePath(const std::string& a, const std::string& b) {
    const std::wstring first = ExtendedPath(WideFromUtf8(a));
    const std::wstring second = ExtendedPath(WideFromUtf8(b));
    if (first.empty() || second.empty())
        return a == b;
    return CompareStringOrdinal(first.c_str(), static_cast<int>(first.size()), second.c_str(),
                                static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

std::string SystemReason(DWORD error) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system stores a pointer to its own buffer in `text`, hence the cast
    // and the LocalFree. IGNORE_INSERTS keeps placeholders such as %1 from being filled from
    // arguments that are not given.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason = length && text ? std::wstring(text, length) : std::wstring();
    if (text)
        LocalFree(text);
    // System messages end in a full stop and a line break, so "Access is denied." becomes "Access
    // is denied" and can stand inside a sentence.
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' ||
                               reason.back() == L'.' || reason.back() == L' '))
        reason.pop_back();
    return reason.empty() ? "error " + std::to_string(error) : Utf8FromWide(reason);
}

// Call it right after the failure: a later system call may replace the thread's last error.
std::string LastSystemReason() {
    return SystemReason(GetLastError());
}

} // namespace moneypatch
