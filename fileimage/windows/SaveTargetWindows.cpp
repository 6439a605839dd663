// The save's target on Windows: the original opened for writing and checked, the new file put
// over it, and the file the save wrote found again.
#include "Errors.h"
#include "FileIoWindows.h"
#include "FileReasons.h"
#include "FileStateWindows.h"
#include "NewFileWindows.h"
#include "RetryWindows.h"
#include "WideText.h"

namespace moneypatch {
namespace {

class TWindowsSaveTarget final : public TSaveTarget {
public:
    TWindowsSaveTarget(std::string path, std::wstring target)
        : Path(std::move(path)), Target(std::move(target)) {}

    void OpenOriginal() {
        const auto refuse = [&](std::string reason) { RaiseCannotCreate(Path, std::move(reason)); };
        // Checked as well as refused by the open below: a privileged caller could open a
        // read-only file for writing all the same.
        Attributes = GetFileAttributesW(Target.c_str());
        if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_READONLY))
            refuse(std::string(SReasonReadOnly));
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
                return;
            refuse(IsHeldByAnother(error) ? std::string(SReasonLocked) : SystemReason(error));
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileType(original.Get()) != FILE_TYPE_DISK)
            refuse(std::string(SReasonNotAFile));
        if (!GetFileInformationByHandle(original.Get(), &info))
            refuse(LastSystemReason());
        if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
            refuse(std::string(SReasonReadOnly));
        Links = info.nNumberOfLinks;
        // Where the bytes live: for a symbolic link its target, so that the link stays a link.
        const bool link =
            Attributes == INVALID_FILE_ATTRIBUTES || (Attributes & FILE_ATTRIBUTE_REPARSE_POINT);
        Final = link ? FinalPathOf(original.Get()) : Target;
        Attributes = info.dwFileAttributes;
        OriginalId = IdOf(original.Get());
        File.emplace(std::move(original));
    }

    TSystemFile* Original() override { return File ? &*File : nullptr; }

    TRouteFacts RouteFacts() const override {
        return {Links, HeldAgainstRename, Final.empty(), false};
    }

    TNewFileOutcome ReplaceThroughNewFile(const TImageContent& content) override {
        return moneypatch::ReplaceThroughNewFile(File->Handle(), Attributes, Final, content, Path,
                                                 Written);
    }

    TNewFileOutcome CreateNewFile(const TImageContent& content) override {
        return moneypatch::CreateNewFile(Target, content, Path, Written);
    }

    std::unique_ptr<TSystemFile> OpenSavedForReading() const override {
        constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        TUniqueHandle file(CreateFileW(Target.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        // The file this save wrote: the new file put under the name, else the original written
        // into; nothing when the name holds another by now.
        const std::optional<TFileId> wrote = Written ? Written : OriginalId;
        if (!file || !wrote || IdOf(file.Get()) != wrote)
            return nullptr;
        auto saved = std::make_unique<TOpenFile>(std::move(file), Target);
        if (!saved->LetOthersWrite())
            return nullptr;
        return saved;
    }

    // Read once the file is closed, when its times are final.
    std::optional<TFileState> CloseAndReadState() override {
        File.reset();
        return StateAt(Target);
    }

private:
    std::string Path;
    std::wstring Target;
    std::wstring Final;
    DWORD Attributes = INVALID_FILE_ATTRIBUTES;
    std::uint64_t Links = 1;
    bool HeldAgainstRename = false;
    std::optional<TOpenFile> File;
    std::optional<TFileId> OriginalId;
    // The new file this save put under the name, when it made one.
    std::optional<TFileId> Written;
};

} // namespace

std::unique_ptr<TSaveTarget> OpenSaveTarget(const std::string& path) {
    std::wstring target = ExtendedPath(WideFromUtf8(path));
    if (target.empty())
        RaiseCannotCreate(path, LastSystemReason());
    auto save = std::make_unique<TWindowsSaveTarget>(path, std::move(target));
    save->OpenOriginal();
    return save;
}

} // namespace moneypatch
