#include "TemporaryFileWindows.h"

#include <cwchar>
#include <random>

namespace moneypatch {
namespace {

std::wstring RandomNameIn(const std::wstring& folder, const wchar_t* extension) {
    static std::mt19937 generator{std::random_device{}()};
    wchar_t name[16];
    std::swprintf(name, std::size(name), L"\\~mp%06x", generator() & 0xFFFFFFu);
    return folder + name + extension;
}

} // namespace

std::wstring FreeNameIn(const std::wstring& folder, const wchar_t* extension) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::wstring name = RandomNameIn(folder, extension);
        if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES &&
            GetLastError() == ERROR_FILE_NOT_FOUND)
            return name;
    }
    return {};
}

TemporaryFile::TemporaryFile(const std::wstring& folder) {
    for (int attempt = 0; attempt < 16 && !File; ++attempt) {
        Path = RandomNameIn(folder, L".tmp");
        File = UniqueHandle(CreateFileW(Path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!File && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (!File) {
        DWORD error = GetLastError();
        Path.clear();
        SetLastError(error);
    }
}

TemporaryFile::~TemporaryFile() {
    File.Reset();
    if (!Path.empty())
        DeleteFileW(Path.c_str());
}

void TemporaryFile::SetAttributes(DWORD attributes) {
    FILE_BASIC_INFO basic{};
    if (GetFileInformationByHandleEx(File.Get(), FileBasicInfo, &basic, sizeof basic)) {
        basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
        SetFileInformationByHandle(File.Get(), FileBasicInfo, &basic, sizeof basic);
    }
}

} // namespace moneypatch
