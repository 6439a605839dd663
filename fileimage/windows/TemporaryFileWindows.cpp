/*
 * Makes a file under a random name and marks it for deletion once its identity is known, so that
 * an unfinished file goes with its handle. The caller then either closes it, moves it by name and
 * calls Release, or renames it through the open handle with MoveOver. Path doubles as the sign of
 * ownership: once it is empty, the destructor leaves the file alone.
 */
#include "TemporaryFileWindows.h"

#include "RemoveFileWindows.h"
#include "RetryWindows.h"

#include <cwchar>
#include <random>
#include <vector>

namespace moneypatch {
namespace {

std::wstring RandomNameIn(const std::wstring& folder, const wchar_t* extension) {
    static std::mt19937 generator{std::random_device{}()};
    wchar_t name[16];
    std::swprintf(name, std::size(name), L"\\~mp%06x", generator() & 0xFFFFFFu);
    return folder + name + extension;
}

// The native form of a \\?\ path, as a rename through a handle takes it: \??\C:\… or
// \??\UNC\….
std::wstring NativePath(const std::wstring& path) {
    return L"\\??\\" + path.substr(4);
}

} // namespace

std::wstring FreeNameIn(const std::wstring& folder, const wchar_t* extension) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::wstring name = RandomNameIn(folder, extension);
        // Any other error, such as a refused access, counts as taken. The name is only found free,
        // not reserved.
        if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES &&
            GetLastError() == ERROR_FILE_NOT_FOUND)
            return name;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return {};
}

TTemporaryFile::TTemporaryFile(const std::wstring& folder) {
    for (int attempt = 0; attempt < 16 && !File; ++attempt) {
        Path = RandomNameIn(folder, L".tmp");
        File = TUniqueHandle(CreateFileW(Path.c_str(),
                                         GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC, 0,
                                         nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        // Only a name already in use is worth another random one.
        if (!File && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    const std::optional<TFileId> id = File ? IdOf(File.Get()) : std::nullopt;
    if (!id) {
        // Kept aside because the cleanup calls below may overwrite the error the caller reads.
        DWORD error = GetLastError();
        if (File)
            RemoveThroughHandle(File.Get());
        File.Reset();
        Path.clear();
        SetLastError(error);
        return;
    }
    Identity = *id;
    MarkForDeletion(File.Get(), true);
}

bool TTemporaryFile::Close() {
    if (!MarkForDeletion(File.Get(), false))
        return false;
    File.Reset();
    return true;
}

TTemporaryFile::~TTemporaryFile() {
    if (Path.empty())
        return;
    // The mark is enough here: the File member closes the handle after this body, and the file
    // goes then.
    if (File && RemoveThroughHandle(File.Get()))
        return;
    File.Reset();
    Remove(Path, Identity);
}

void TTemporaryFile::SetAttributes(DWORD attributes) {
    FILE_BASIC_INFO basic{};
    if (GetFileInformationByHandleEx(File.Get(), FileBasicInfo, &basic, sizeof basic)) {
        // Zero here would mean "leave the attributes unchanged", so having no marks is written as
        // FILE_ATTRIBUTE_NORMAL.
        basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
        SetFileInformationByHandle(File.Get(), FileBasicInfo, &basic, sizeof basic);
    }
}

bool TTemporaryFile::MoveOver(const std::wstring& target, bool replace) {
    const std::wstring native = NativePath(target);
    // FILE_RENAME_INFO ends in the name; room for it after the fixed part.
    const std::size_t nameBytes = native.size() * sizeof(wchar_t);
    std::vector<std::uint8_t> block(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(block.data());
    rename->ReplaceIfExists = replace ? TRUE : FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::wmemcpy(rename->FileName, native.c_str(), native.size());
    // Taken off first, or the renamed file would vanish when its handle closes; a failed rename
    // puts the mark back below.
    if (!MarkForDeletion(File.Get(), false))
        return false;
    const bool moved = RetryWhileHeld([&] {
        return SetFileInformationByHandle(File.Get(), FileRenameInfo, rename,
                                          static_cast<DWORD>(block.size())) != 0;
    });
    if (moved) {
        Path.clear();
    } else {
        const DWORD error = GetLastError();
        MarkForDeletion(File.Get(), true);
        SetLastError(error);
    }
    return moved;
}

} // namespace moneypatch
