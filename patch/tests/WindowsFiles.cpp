#include "WindowsFiles.h"

#include "TempFolder.h"
#include "UniqueHandle.h"
#include "WideText.h"

#include <chrono>
#include <thread>

namespace moneypatch::testing {
namespace {

UniqueHandle OpenToInspect(const std::string& path, DWORD access = 0) {
    // Backup semantics, so that a folder opens too.
    return UniqueHandle(CreateFileW(WideFromUtf8(path).c_str(), access,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// True when a new file can be made in `folder` right now.
bool TakesNewFiles(const std::filesystem::path& folder) {
    UniqueHandle probe(CreateFileW((folder / L"probe.new").c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return static_cast<bool>(probe);
}

// Starts a Linux program through wine. Wine hands back no process to wait for, so the
// caller watches for the program's effect instead.
bool StartLinuxProgram(std::wstring commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    UniqueHandle processHandle(process.hProcess), threadHandle(process.hThread);
    return true;
}

bool WaitFor(bool wanted, const std::filesystem::path& folder) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (TakesNewFiles(folder) == wanted)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

using UnixFileName = char*(CDECL*)(const wchar_t*);

} // namespace

FileIdentity IdentityOf(const std::string& path) {
    UniqueHandle file = OpenToInspect(path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !GetFileInformationByHandle(file.Get(), &info))
        return {};
    return {info.dwVolumeSerialNumber, (ULONGLONG{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
            info.nNumberOfLinks};
}

DWORD AttributesOf(const std::string& path) {
    return GetFileAttributesW(WideFromUtf8(path).c_str());
}

FILETIME CreationTimeOf(const std::string& path) {
    UniqueHandle file = OpenToInspect(path, FILE_READ_ATTRIBUTES);
    FILETIME created{};
    GetFileTime(file.Get(), &created, nullptr, nullptr);
    return created;
}

bool SetCreationTime(const std::string& path, FILETIME time) {
    UniqueHandle file = OpenToInspect(path, FILE_WRITE_ATTRIBUTES);
    return file && SetFileTime(file.Get(), &time, nullptr, nullptr);
}

bool OnWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

FolderRefusingNewFiles::FolderRefusingNewFiles(const std::filesystem::path& folder)
    : Folder(folder) {
    // Through void(*)(), the one cast between function types that says it is meant.
    auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixFileName)
        return;
    if (char* name = unixFileName(folder.c_str())) {
        UnixFolder = name;
        HeapFree(GetProcessHeap(), 0, name);
    }
    if (UnixFolder.empty() || UnixFolder.find('"') != std::string::npos)
        return;
    Refusing =
        StartLinuxProgram(L"Z:\\usr\\bin\\chattr +i \"" + WideFromUtf8(UnixFolder) + L"\"") &&
        WaitFor(false, Folder);
}

FolderRefusingNewFiles::~FolderRefusingNewFiles() {
    if (UnixFolder.empty())
        return;
    StartLinuxProgram(L"Z:\\usr\\bin\\chattr -i \"" + WideFromUtf8(UnixFolder) + L"\"");
    WaitFor(true, Folder);
}

} // namespace moneypatch::testing
