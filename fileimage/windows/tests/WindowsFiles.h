// What the Windows file tests look at beyond the bytes: which file a name stands for, and
// the conditions wine can or cannot produce.
#pragma once

#include <filesystem>
#include <string>
#include <vector>
#include <windows.h>

namespace moneypatch::testing {

// The file a name stands for: a replace gives the name another file, a write into the
// original keeps it.
struct TFileIdentity {
    DWORD Volume = 0;
    ULONGLONG Index = 0;
    DWORD Links = 0;
};
TFileIdentity IdentityOf(const std::string& path);
inline bool SameFile(const TFileIdentity& a, const TFileIdentity& b) {
    return a.Volume == b.Volume && a.Index == b.Index;
}

DWORD AttributesOf(const std::string& path);
FILETIME CreationTimeOf(const std::string& path);
bool SetCreationTime(const std::string& path, FILETIME time);

bool OnWine();

// Removes a folder and everything in it through the \\?\ form, for trees deeper than the
// C++ library's own removal can walk (paths past MAX_PATH).
void RemoveTree(const std::wstring& folder);
// The names in a folder, sorted, listed through the \\?\ form for the same reason.
std::vector<std::string> EntriesThroughLongPath(const std::wstring& folder);

// While it lives, `folder` takes no new file and no rename, but the files in it stay
// writable: the Linux immutable flag, set through wine (which can start Linux programs).
// Ready() is false where that cannot be had (not wine, not privileged, no such flag).
class TFolderRefusingNewFiles {
public:
    explicit TFolderRefusingNewFiles(const std::filesystem::path& folder);
    ~TFolderRefusingNewFiles();
    TFolderRefusingNewFiles(const TFolderRefusingNewFiles&) = delete;
    TFolderRefusingNewFiles& operator=(const TFolderRefusingNewFiles&) = delete;

    bool Ready() const { return Refusing; }

private:
    std::string UnixFolder;
    bool Refusing = false;
};

} // namespace moneypatch::testing
