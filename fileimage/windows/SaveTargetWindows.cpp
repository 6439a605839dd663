// The save's target on Windows: the original opened for writing and checked, the new file put
// over it, and the file the save wrote found again.
#include "FileIoWindows.h"
#include "FileStateWindows.h"
#include "JournalFolderWindows.h"
#include "NewFileWindows.h"
#include "RetryWindows.h"
#include "SaveTarget.h"
#include "WideText.h"

namespace moneypatch {
namespace {

class TWindowsSaveTarget final : public TSaveTarget {
public:
    explicit TWindowsSaveTarget(std::wstring target) : Target(std::move(target)) {}

    TStatus OpenOriginal() {
        // Checked as well as refused by the open below: a privileged caller could open a
        // read-only file for writing all the same.
        Attributes = GetFileAttributesW(Target.c_str());
        if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_READONLY))
            return Answered(TAnswer::ReadOnly);
        // Opening the original for writing proves it is neither read-only nor being written
        // elsewhere, and keeps other writers out until the save is done. Readers that let
        // others write may stay; deleting is shared so that the replace can rename it, and
        // asked for so that the original, once replaced, goes through this handle.
        constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_DELETE;
        TUniqueHandle original = OpenWaiting(Target, GENERIC_READ | GENERIC_WRITE | DELETE, share);
        if (!original && IsPassingHold(GetLastError())) {
            // Held still by a reader that does not share deletion: no replace can be done
            // while it stays, but the file may be written.
            HeldAgainstRename = true;
            original =
                TUniqueHandle(CreateFileW(Target.c_str(), GENERIC_READ | GENERIC_WRITE, share,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        }
        if (!original) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND)
                return Done();
            if (IsHeldByAnother(error))
                return Answered(TAnswer::Locked);
            return Answered(TAnswer::Failed, SystemReason(error));
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileType(original.Get()) != FILE_TYPE_DISK)
            return Answered(TAnswer::NotAFile);
        if (!GetFileInformationByHandle(original.Get(), &info))
            return Answered(TAnswer::Failed, LastSystemReason());
        if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
            return Answered(TAnswer::ReadOnly);
        Links = info.nNumberOfLinks;
        // Where the bytes live: for a symbolic link its target, so that the link stays a link.
        const bool link =
            Attributes == INVALID_FILE_ATTRIBUTES || (Attributes & FILE_ATTRIBUTE_REPARSE_POINT);
        Final = link ? FinalPathOf(original.Get()) : Target;
        Attributes = info.dwFileAttributes;
        OriginalId = IdOf(original.Get());
        File.emplace(std::move(original));
        return Done();
    }

    TSystemFile* Original() override { return File ? &*File : nullptr; }

    TRouteFacts RouteFacts() const override {
        return {Links, HeldAgainstRename, Final.empty(), false};
    }

    // Temporary files are marked for deletion until complete, and a kill leaves one only in
    // the moment between its close and its replace; its name is random, and nothing here
    // tells it from another run's.
    void RemoveLeftovers() override {}
    int NewFileKinds() const override { return NewFileKindsWindows(); }
    // A stand-in goes where the bytes live (a link stays a link); a new save under the name.
    TStatus MakeNewFile(int, TNewFileRole role, std::unique_ptr<TNewFile>& made) override {
        if (role != TNewFileRole::StandIn)
            return MakeNewFileWindows(Target, role, {}, made);
        return MakeNewFileWindows(Final, role,
                                  {File->Get(), &File->Handle(), OriginalId, Attributes}, made);
    }
    // A move is written through as it is made.
    void SyncFolder() override {}

    std::unique_ptr<TSystemFile>
    OpenSavedForReading(const std::optional<TFileState>& written) const override {
        constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        TUniqueHandle file(CreateFileW(Target.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        // The file this save wrote: the new file put under the name, else the original written
        // into; nothing when the name holds another by now.
        const std::optional<TFileId> wrote =
            written ? TFileId{written->Volume, written->Index} : OriginalId;
        if (!file || !wrote || IdOf(file.Get()) != wrote)
            return nullptr;
        auto saved = std::make_unique<TOpenFile>(std::move(file), Target);
        if (!saved->LetOthersWrite())
            return nullptr;
        return saved;
    }

    std::unique_ptr<TJournalFolder> FolderBeside() const override {
        return JournalFolderIn(WideFolderOf(Target));
    }

    // Read once the file is closed, when its times are final.
    std::optional<TFileState> CloseAndReadState() override {
        File.reset();
        return StateAt(Target);
    }

private:
    std::wstring Target;
    std::wstring Final;
    DWORD Attributes = INVALID_FILE_ATTRIBUTES;
    std::uint64_t Links = 1;
    bool HeldAgainstRename = false;
    std::optional<TOpenFile> File;
    std::optional<TFileId> OriginalId;
};

} // namespace

TStatus OpenSaveTarget(const std::string& path, std::unique_ptr<TSaveTarget>& target) {
    std::wstring name = ExtendedPath(WideFromUtf8(path));
    if (name.empty())
        return Answered(TAnswer::Failed, LastSystemReason());
    auto save = std::make_unique<TWindowsSaveTarget>(std::move(name));
    TStatus status = save->OpenOriginal();
    if (status.Done())
        target = std::move(save);
    return status;
}

} // namespace moneypatch
