// The save a backup is made of on POSIX, and the folder beside it the backup goes to.
#include "FileIoPosix.h"
#include "FilePlacePosix.h"
#include "FileStatePosix.h"
#include "NewFilePosix.h"
#include "SaveTarget.h"

#include <cerrno>
#include <fcntl.h>

namespace moneypatch {
namespace {

constexpr int ReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;

class TPosixBackupSource final : public TBackupSource {
public:
    TPosixBackupSource(TFilePlace place, std::string backupName, TUniqueFd save,
                       const struct stat& info)
        : Place(std::move(place)), NewFiles(Place, std::move(backupName)), Save(std::move(save)),
          Info(info) {}

    std::optional<TFileState> State() const override { return StateOf(Info); }

    void RemoveLeftovers() override { NewFiles.RemoveLeftovers(); }
    int NewFileKinds() const override { return TPosixNewFiles::Kinds(); }
    TStatus MakeNewFile(int kind, TNewFileRole role, std::unique_ptr<TNewFile>& made) override {
        return NewFiles.Make(kind, role, {Save.Get(), Info}, made);
    }
    void SyncFolder() override { NewFiles.SyncFolder(); }

private:
    TFilePlace Place; // the save's own folder, where the backup goes
    TPosixNewFiles NewFiles;
    TUniqueFd Save;
    struct stat Info;
};

TStatus FailedNow() {
    return Answered(TAnswer::Failed, LastSystemReason());
}

} // namespace

TStatus OpenBackupSource(const std::string& savePath, const std::string& backupPath,
                         std::unique_ptr<TBackupSource>& source) {
    std::optional<TFilePlace> place = OpenFolderOf(savePath);
    if (!place)
        return FailedNow();
    TUniqueFd save(::openat(place->Folder.Get(), place->Name.c_str(), ReadFlags));
    // A save that is a symbolic link lends the backup its target's metadata; the backup
    // itself stays beside the link.
    std::optional<TFilePlace> target;
    if (!save && errno == ELOOP && (target = OpenPlaceOf(savePath)))
        save = TUniqueFd(::openat(target->Folder.Get(), target->Name.c_str(), ReadFlags));
    struct stat info {};
    if (!save || fstat(save.Get(), &info) != 0)
        return FailedNow();
    if (!S_ISREG(info.st_mode))
        return Answered(TAnswer::Failed, SystemReason(EINVAL));
    source = std::make_unique<TPosixBackupSource>(std::move(*place), NameIn(backupPath),
                                                  std::move(save), info);
    return Done();
}

} // namespace moneypatch
