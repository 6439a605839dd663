/*
 * Reads and prepares files for the tests through Win32 calls. Identity and creation time come from
 * a short-lived handle opened by OpenToInspect; listing and removing folders goes through paths
 * from Extended. To make a folder refuse new files, TFolderRefusingNewFiles gets its Linux path
 * from UnixPathOf and has RunOnLinux start chattr, then poll for a status file. Outside wine that
 * path is empty, so no command is started.
 */
#include "WindowsFiles.h"

#include "TempFolder.h"
#include "UniqueHandle.h"
#include "WideText.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace moneypatch::testing {
namespace {

// Shares reading, writing and deletion, so inspecting a file does not shut out others that use it.
// Access 0 is enough to query metadata.
TUniqueHandle OpenToInspect(const std::string& path, DWORD access = 0) {
    // Backup semantics, so that a folder opens too.
    return TUniqueHandle(CreateFileW(WideFromUtf8(path).c_str(), access,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

using TUnixFileName = char*(CDECL*)(const wchar_t*);

// Where wine keeps a Windows path on the Linux side; empty outside wine.
std::string UnixPathOf(const std::wstring& path) {
    // Through void(*)(), the one cast between function types that says it is meant.
    auto unixFileName = reinterpret_cast<TUnixFileName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    std::string unixPath;
    // The name is allocated on the process heap, so it is copied and then freed there.
    if (char* name = unixFileName ? unixFileName(path.c_str()) : nullptr) {
        unixPath = name;
        HeapFree(GetProcessHeap(), 0, name);
    }
    return unixPath;
}

// Runs a shell command on the Linux side and tells whether it exited with 0. Wine starts
// Linux programs but hands back no process to wait for, so the command reports its exit
// status in a file of its own, which appears whole (moved into place) when it is done.
bool RunOnLinux(const std::string& command) {
    static int runs = 0;
    wchar_t temp[MAX_PATH];
    if (!GetTempPathW(MAX_PATH, temp))
        return false;
    // Process id and run count keep a late status file of one run from being taken for another's.
    const std::wstring status = std::wstring(temp) + L"bramblecourt-linux-" +
                                std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(++runs);
    const std::string unixStatus = UnixPathOf(status);
    if (unixStatus.empty())
        return false;
    // The whole command stands in double quotes and the status paths in single ones, so `command`
    // must hold no double quote of its own.
    std::wstring line =
        WideFromUtf8("Z:\\bin\\sh -c \"" + command + "; echo $? > '" + unixStatus +
                     ".part' && mv '" + unixStatus + ".part' '" + unixStatus + "'\"");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the mutable buffer from data().
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    TUniqueHandle processHandle(process.hProcess), threadHandle(process.hThread);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The file's existence is the signal that the command ended; after 30 seconds the run counts
    // as failed.
    while (GetFileAttributesW(status.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const Bytes exitStatus = ReadBytes(Utf8(std::filesystem::path(status)));
    DeleteFileW(status.c_str());
    // `echo $?` writes the digit and a newline, so success is exactly these two bytes.
    return exitStatus == Bytes{'0', '\n'};
}

} // namespace

// Returns all zeros if the file cannot be opened or queried. The high half is widened before the
// shift, since shifting a 32-bit value by 32 is undefined: high 1 and low 2 give 0x100000002.
TFileIdentity IdentityOf(const std::string& path) {
    TUniqueHandle file = OpenToInspect(path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !GetFileInformationByHandle(file.Get(), &info))
        return {};
    return {info.dwVolumeSerialNumber, (ULONGLONG{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
            info.nNumberOfLinks};
}

// Gives INVALID_FILE_ATTRIBUTES on failure, which has every bit set, so compare with it before
// testing a single flag.
DWORD AttributesOf(const std::string& path) {
    return GetFileAttributesW(WideFromUtf8(path).c_str());
}

FILETIME CreationTimeOf(const std::string& path) {
    TUniqueHandle file = OpenToInspect(path, FILE_READ_ATTRIBUTES);
    FILETIME created{};
    GetFileTime(file.Get(), &created, nullptr, nullptr);
    return created;
}

bool SetCreationTime(const std::string& path, FILETIME time) {
    TUniqueHandle file = OpenToInspect(path, FILE_WRITE_ATTRIBUTES);
    return file && SetFileTime(file.Get(), &time, nullptr, nullptr);
}

bool OnWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

namespace {

// The prefix turns off path normalization, so `folder` must be absolute and use backslashes. One
// already prefixed is left alone, as RemoveTree passes its extended paths back in.
std::wstring Extended(const std::wstring& folder) {
    return folder.starts_with(L"\\\\?\\") ? folder : L"\\\\?\\" + folder;
}

} // namespace

// An unreadable or missing folder gives an empty list, just as an empty one does.
std::vector<std::string> EntriesThroughLongPath(const std::wstring& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((Extended(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    // FindFirstFileW has already filled in the first entry, so the body runs before the next is
    // fetched.
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(Utf8FromWide(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

void RemoveTree(const std::wstring& folder) {
    const std::wstring extended = Extended(folder);
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((extended + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            // Built on the extended path, so the recursion keeps the prefix at any depth.
            const std::wstring path = extended + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &found));
        // Closed before the removal below, as an open search keeps the folder in use.
        FindClose(search);
    }
    // Removes only an empty folder, which is why the contents go first.
    RemoveDirectoryW(extended.c_str());
}

TFolderRefusingNewFiles::TFolderRefusingNewFiles(const std::filesystem::path& folder)
    : UnixFolder(UnixPathOf(folder.native())) {
    // The path goes to the shell in single quotes, so one containing such a quote is given up. An
    // empty UnixFolder also tells the destructor to run nothing.
    if (UnixFolder.empty() || UnixFolder.find('\'') != std::string::npos)
        UnixFolder.clear();
    else
        Refusing = RunOnLinux("chattr +i '" + UnixFolder + "'");
}

TFolderRefusingNewFiles::~TFolderRefusingNewFiles() {
    // Also after a failure: the flag may have been set all the same.
    if (!UnixFolder.empty())
        RunOnLinux("chattr -i '" + UnixFolder + "'");
}

} // namespace moneypatch::testing
