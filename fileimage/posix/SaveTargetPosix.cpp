// The save's target on POSIX: the folder opened once, the original opened, locked and checked.
#include "Errors.h"
#include "FileAttributesPosix.h"
#include "FileIoPosix.h"
#include "FileLocksPosix.h"
#include "FilePlacePosix.h"
#include "FileReasons.h"
#include "FileStatePosix.h"
#include "FileSystemPosix.h"
#include "NewFilePosix.h"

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
std::string WhyNotWritable(const TFilePlace& place, int error) {
    struct stat info {};
    if (fstatat(place.Folder.Get(), place.Name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0)
            return std::string(SReasonReadOnly);
        if (S_ISLNK(info.st_mode))
            return std::string(SReasonNewName);
    }
    return SystemReason(error);
}

class TPosixSaveTarget final : public TSaveTarget {
public:
    TPosixSaveTarget(std::string path, TFilePlace place)
        : Path(std::move(path)), Place(std::move(place)) {}

    // The original is held, locked, until the save is done; a read-only file (no write bit
    // at all) is refused even for a user the system would let through.
    void OpenOriginal() {
        TUniqueFd fd = OpenForWriting(Place);
        if (!fd) {
            if (errno != ENOENT)
                RaiseCannotCreate(Path, WhyNotWritable(Place, errno));
            return;
        }
        const auto refuse = [&](std::string reason) { RaiseCannotCreate(Path, std::move(reason)); };
        if (fstat(fd.Get(), &Info) != 0)
            refuse(LastSystemReason());
        if (!S_ISREG(Info.st_mode))
            refuse(std::string(SReasonNotAFile));
        if ((Info.st_mode & 0222) == 0 || HasReadOnlyMark(fd.Get()))
            refuse(std::string(SReasonReadOnly));
        if (!LockAgainstOthers(fd.Get(), TLockKind::Exclusive))
            refuse(std::string(SReasonLocked));
        if (fstat(fd.Get(), &Info) != 0)
            refuse(LastSystemReason());
        // Another program may have renamed a new file over it between our open and our lock.
        struct stat named {};
        if (fstatat(Place.Folder.Get(), Place.Name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            named.st_dev != Info.st_dev || named.st_ino != Info.st_ino)
            refuse(std::string(SReasonChanged));
        File.emplace(std::move(fd));
    }

    TSystemFile* Original() override { return File ? &*File : nullptr; }

    TRouteFacts RouteFacts() const override {
        return {static_cast<std::uint64_t>(Info.st_nlink), false, false, !TellsLinks(File->Get())};
    }

    TNewFileOutcome ReplaceThroughNewFile(const TImageContent& content) override {
        return moneypatch::ReplaceThroughNewFile(Place, {File->Get(), Info}, content, Path,
                                                 Written);
    }

    TNewFileOutcome CreateNewFile(const TImageContent& content) override {
        return moneypatch::CreateNewFile(Place, content, Path, Written);
    }

    // The file this save wrote: the new file put under the name, else the original written
    // into; nothing when the name holds another by now.
    std::unique_ptr<TSystemFile> OpenSavedForReading() const override {
        constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
        TUniqueFd fd(::openat(Place.Folder.Get(), Place.Name.c_str(), flags));
        struct stat opened {};
        if (!fd || fstat(fd.Get(), &opened) != 0)
            return nullptr;
        const bool wrote =
            Written ? opened.st_dev == Written->Volume && opened.st_ino == Written->Index
                    : File && opened.st_dev == Info.st_dev && opened.st_ino == Info.st_ino;
        if (!wrote)
            return nullptr;
        return std::make_unique<TOpenFile>(std::move(fd));
    }

    std::optional<TFileState> CloseAndReadState() override {
        File.reset();
        struct stat now {};
        if (fstatat(Place.Folder.Get(), Place.Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt;
        return StateOf(now);
    }

private:
    std::string Path;
    TFilePlace Place;
    struct stat Info {};
    std::optional<TOpenFile> File;
    // The new file this save put under the name, when it made one.
    std::optional<TFileState> Written;
};

} // namespace

std::unique_ptr<TSaveTarget> OpenSaveTarget(const std::string& path) {
    IgnoreFileSizeSignal();
    // The folder is opened once; from here on the file is reached only through it.
    std::optional<TFilePlace> place = OpenPlaceOf(path);
    if (!place)
        RaiseCannotCreate(path, LastSystemReason());
    auto target = std::make_unique<TPosixSaveTarget>(path, std::move(*place));
    target->OpenOriginal();
    return target;
}

} // namespace moneypatch
