// The folders journals are kept in on Windows: the save's own, and the user's local
// application data.
#include "JournalFolderWindows.h"

#include "FileIoWindows.h"
#include "NewFileWindows.h"
#include "RetryWindows.h"
#include "UniqueHandle.h"
#include "WideText.h"

#include <cstdlib>

namespace moneypatch {
namespace {

// Takes the error first, before SystemReason makes system calls of its own. A missing file or
// folder gets its own answer, so callers can tell it from a real failure.
TStatus FailedNow() {
    const DWORD error = GetLastError();
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return Answered(missing ? TAnswer::Missing : TAnswer::Failed, SystemReason(error));
}

// New files of one name in a journal folder.
class TWindowsJournalFiles final : public TNewFilePlace {
public:
    explicit TWindowsJournalFiles(std::wstring target) : Target(std::move(target)) {}

    // Temporary files are marked for deletion until complete: a kill leaves none.
    void RemoveLeftovers() override {}
    int NewFileKinds() const override { return NewFileKindsWindows(); }
    TStatus MakeNewFile(int, TNewFileRole role, std::unique_ptr<TNewFile>& made) override {
        return MakeNewFileWindows(Target, role, {}, made);
    }
    // Nothing to do: the new file is flushed through its own handle after taking its name.
    void SyncFolder() override {}

private:
    std::wstring Target;
};

class TWindowsJournalFolder final : public TJournalFolder {
public:
    explicit TWindowsJournalFolder(std::wstring folder) : Folder(std::move(folder)) {}

    std::unique_ptr<TNewFilePlace> NewFilesNamed(const std::string& name) override {
        return std::make_unique<TWindowsJournalFiles>(At(name));
    }

    // A journal is flushed after its rename, which writes the rename through.
    bool SyncsNames() const override { return true; }

    TStatus Read(const std::string& name, std::size_t limit,
                 std::vector<std::uint8_t>& bytes) const override {
        // Sharing only reads keeps writers out while the file is open, so the size taken next
        // holds for the read.
        const TUniqueHandle file = OpenWaiting(At(name), GENERIC_READ, FILE_SHARE_READ);
        LARGE_INTEGER size{};
        if (!file || !GetFileSizeEx(file.Get(), &size))
            return FailedNow();
        // Checked before the buffer grows, so an oversized file costs no memory. A file of exactly
        // `limit` bytes is still read.
        if (static_cast<std::uint64_t>(size.QuadPart) > limit)
            return Answered(TAnswer::Failed, SystemReason(ERROR_FILE_TOO_LARGE));
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        // Borrowed, so `file` alone closes the handle; this object only lends its chunked ReadAt.
        const TOpenFile open = TOpenFile::Borrowing(file.Get());
        const std::optional<std::size_t> got = open.ReadAt(bytes, 0);
        if (!got)
            return FailedNow();
        // Cut to what was really read, so no zero bytes from the first resize are left at the end.
        bytes.resize(*got);
        return Done();
    }

    // A name that is not there answers Missing, not Done; a caller that does not mind has to allow
    // for that.
    TStatus Remove(const std::string& name) override {
        const std::wstring path = At(name);
        if (!RetryWhileHeld([&] { return DeleteFileW(path.c_str()) != 0; }))
            return FailedNow();
        return Done();
    }

    // Gives bare names without the folder, ready for Read and Remove. An empty list means either
    // no match or a search that could not start.
    std::vector<std::string> NamesEndingIn(const std::string& ending) const override {
        std::vector<std::string> names;
        WIN32_FIND_DATAW found{};
        const std::wstring pattern = Folder + L"\\*" + WideFromUtf8(ending);
        HANDLE search = FindFirstFileW(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return names;
        // FindFirstFileW has already filled in the first match, so it is stored before the next is
        // asked for.
        do
            names.push_back(Utf8FromWide(found.cFileName));
        while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    }

    std::string PathOf(const std::string& name) const override { return Utf8FromWide(At(name)); }

private:
    std::wstring At(const std::string& name) const { return Folder + L"\\" + WideFromUtf8(name); }

    std::wstring Folder;
};

} // namespace

std::unique_ptr<TJournalFolder> JournalFolderIn(std::wstring folder) {
    return std::make_unique<TWindowsJournalFolder>(std::move(folder));
}

// Only works out the path and does not look at the folder; `folder` is left alone on failure.
TStatus OpenFolderBeside(const std::string& savePath, std::unique_ptr<TJournalFolder>& folder) {
    const std::wstring save = ExtendedPath(WideFromUtf8(savePath));
    if (save.empty())
        return FailedNow();
    folder = std::make_unique<TWindowsJournalFolder>(WideFolderOf(save));
    return Done();
}

TStatus OpenStateFolder(TIfMissing ifMissing, std::unique_ptr<TJournalFolder>& folder) {
    // Without this variable there is no place to keep journals, which is answered as Missing
    // rather than as a failure.
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (!local || !*local)
        return Answered(TAnswer::Missing);
    const std::wstring base = ExtendedPath(local);
    if (base.empty())
        return FailedNow();
    const std::wstring path = base + L"\\Bramblecourt money patcher";
    // Makes only the last folder of the path, so the base must exist. One that is already there is
    // as good as a new one.
    if (ifMissing == TIfMissing::Make && !CreateDirectoryW(path.c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS)
        return FailedNow();
    // When not asked to make the folder, this is where its absence shows, and FailedNow answers
    // Missing.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FailedNow();
    folder = std::make_unique<TWindowsJournalFolder>(path);
    return Done();
}

} // namespace moneypatch
