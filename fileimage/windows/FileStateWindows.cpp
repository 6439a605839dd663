/*
 * Asks Windows which file a handle stands for and what state it is in, and turns Windows times
 * into nanoseconds since 1970. The functions taking a path open it for the query alone and pass
 * the handle to those taking a handle. A query that fails gives nothing rather than a state filled
 * in part.
 */
#include "FileStateWindows.h"

#include "UniqueHandle.h"

namespace moneypatch {
namespace {

// FILETIME counts 100 ns from 1601; TFileState counts nanoseconds from 1970.
constexpr std::int64_t From1601To1970 = 116444736000000000;

// A file time of 116444736000000001, one tick past the start of 1970, gives 100.
std::int64_t Nanoseconds(std::int64_t fileTime) {
    return (fileTime - From1601To1970) * 100;
}

std::int64_t Nanoseconds(const FILETIME& time) {
    return Nanoseconds(
        static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime));
}

} // namespace

std::optional<TFileId> IdOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info))
        return std::nullopt;
    return TFileId{info.dwVolumeSerialNumber,
                   (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

std::optional<TFileId> IdAt(const std::wstring& path) {
    // No read, write or delete access: no sharing mode can refuse it.
    TUniqueHandle file(CreateFileW(path.c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file)
        return std::nullopt;
    return IdOf(file.Get());
}

std::optional<TFileState> StateAt(const std::wstring& path) {
    TUniqueHandle file(CreateFileW(path.c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file ? StateOf(file.Get()) : std::nullopt;
}

std::optional<TFileState> StateOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandle(file, &info) ||
        !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic))
        return std::nullopt;
    TFileState state;
    state.Volume = info.dwVolumeSerialNumber;
    state.Index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    state.Size =
        static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
    state.Modified = Nanoseconds(info.ftLastWriteTime);
    // The change time comes only with FILE_BASIC_INFO, hence the second query. NTFS moves it on
    // for attribute changes and renames as well, not just for writes.
    state.Changed = Nanoseconds(basic.ChangeTime.QuadPart);
    state.Links = info.nNumberOfLinks;
    return state;
}

std::int64_t ClockNow() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    return Nanoseconds(now);
}

} // namespace moneypatch
