// The save's target on POSIX: the folder opened once, the original opened, locked and checked.
#include "FileAttributesPosix.h"
#include "FileIoPosix.h"
#include "FileLocksPosix.h"
#include "FilePlacePosix.h"
#include "FileStatePosix.h"
#include "FileSystemPosix.h"
#include "JournalFolderPosix.h"
#include "NewFilePosix.h"
#include "SaveTarget.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>

namespace moneypatch {
namespace {

// A write past the file-size limit must come back as an error to report, not a signal
// that ends the program with the temporary file still on disk.
void IgnoreFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGXFSZ, SIG_IGN);
    });
}

// Opens the save in its folder, for reading too where the user may, so that only the changed
// bytes need writing if it comes to writing into it. Never through a link: the place was
// resolved once, and a link that appeared since is not followed.
TUniqueFd OpenForWriting(const TFilePlace& place) {
    constexpr int flags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
    const int folder = place.Folder.Get();
    TUniqueFd fd(::openat(folder, place.Name.c_str(), O_RDWR | flags));
    if (!fd && errno == EACCES)
        fd = TUniqueFd(::openat(folder, place.Name.c_str(), O_WRONLY | flags));
    return fd;
}

// Why the save cannot be opened for writing: a file with no write bit is read-only, whatever
// the system said.
TStatus WhyNotWritable(const TFilePlace& place, int error) {
    struct stat info {};
    if (fstatat(place.Folder.Get(), place.Name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0)
            return Answered(TAnswer::ReadOnly);
        if (S_ISLNK(info.st_mode))
            return Answered(TAnswer::NameTaken);
    }
    return Answered(TAnswer::Failed, SystemReason(error));
}

TStatus FailedNow() {
    return Answered(TAnswer::Failed, LastSystemReason());
}

class TPosixSaveTarget final : public TSaveTarget {
public:
    TPosixSaveTarget(TFilePlace place, std::string folder)
        : Place(std::move(place)), NewFiles(Place, Place.Name), Folder(std::move(folder)) {}

    // The original is held, locked, until the save is done; a read-only file (no write bit
    // at all) is refused even for a user the system would let through.
    TStatus OpenOriginal() {
        TUniqueFd fd = OpenForWriting(Place);
        if (!fd)
            return errno == ENOENT ? Done() : WhyNotWritable(Place, errno);
        if (fstat(fd.Get(), &Info) != 0)
            return FailedNow();
        if (!S_ISREG(Info.st_mode))
            return Answered(TAnswer::NotAFile);
        if ((Info.st_mode & 0222) == 0 || HasReadOnlyMark(fd.Get()))
            return Answered(TAnswer::ReadOnly);
        if (!LockAgainstOthers(fd.Get(), TLockKind::Exclusive))
            return Answered(TAnswer::Locked);
        if (fstat(fd.Get(), &Info) != 0)
            return FailedNow();
        // Another program may have renamed a new file over it between our open and our lock.
        struct stat named {};
        if (fstatat(Place.Folder.Get(), Place.Name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            named.st_dev != Info.st_dev || named.st_ino != Info.st_ino)
            return Answered(TAnswer::Swapped);
        File.emplace(std::move(fd));
        return Done();
    }

    TSystemFile* Original() override { return File ? &*File : nullptr; }

    TRouteFacts RouteFacts() const override {
        return {static_cast<std::uint64_t>(Info.st_nlink), false, false, !TellsLinks(File->Get())};
    }

    void RemoveLeftovers() override { NewFiles.RemoveLeftovers(); }
    int NewFileKinds() const override { return TPosixNewFiles::Kinds(); }
    TStatus MakeNewFile(int kind, TNewFileRole role, std::unique_ptr<TNewFile>& made) override {
        const TOriginalFile original = File ? TOriginalFile{File->Get(), Info} : TOriginalFile{};
        return NewFiles.Make(kind, role, original, made);
    }
    void SyncFolder() override { NewFiles.SyncFolder(); }

    // The file this save wrote: the new file put under the name, else the original written
    // into; nothing when the name holds another by now.
    std::unique_ptr<TSystemFile>
    OpenSavedForReading(const std::optional<TFileState>& written) const override {
        constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
        TUniqueFd fd(::openat(Place.Folder.Get(), Place.Name.c_str(), flags));
        struct stat opened {};
        if (!fd || fstat(fd.Get(), &opened) != 0)
            return nullptr;
        const bool wrote =
            written ? opened.st_dev == written->Volume && opened.st_ino == written->Index
                    : File && opened.st_dev == Info.st_dev && opened.st_ino == Info.st_ino;
        if (!wrote)
            return nullptr;
        return std::make_unique<TOpenFile>(std::move(fd));
    }

    std::unique_ptr<TJournalFolder> FolderBeside() const override {
        return JournalFolderIn(Place, Folder);
    }

    std::optional<TFileState> CloseAndReadState() override {
        File.reset();
        struct stat now {};
        if (fstatat(Place.Folder.Get(), Place.Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt;
        return StateOf(now);
    }

private:
    TFilePlace Place;
    TPosixNewFiles NewFiles;
    // The folder's name, for the player.
    std::string Folder;
    struct stat Info {};
    std::optional<TOpenFile> File;
};

} // namespace

TStatus OpenSaveTarget(const std::string& path, std::unique_ptr<TSaveTarget>& target) {
    IgnoreFileSizeSignal();
    // The folder is opened once; from here on the file is reached only through it.
    std::optional<TFilePlace> place = OpenPlaceOf(path);
    if (!place)
        return FailedNow();
    auto opened = std::make_unique<TPosixSaveTarget>(std::move(*place), FolderOf(path));
    TStatus status = opened->OpenOriginal();
    if (status.Done())
        target = std::move(opened);
    return status;
}

} // namespace moneypatch
