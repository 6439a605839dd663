#include "FileIoPosix.h"
#include "FilePlacePosix.h"
#include "FileStatePosix.h"
#include "NewFilePosix.h"

#include <cerrno>
#include <fcntl.h>

namespace moneypatch {
namespace {

constexpr int ReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;

class TPosixBackupSource final : public TBackupSource {
public:
    TPosixBackupSource(std::string path, TFilePlace place, TUniqueFd save, const struct stat& info)
        : Path(std::move(path)), Place(std::move(place)), Save(std::move(save)), Info(info) {}

    std::optional<TFileState> State() const override { return StateOf(Info); }

    void PutBackup(const std::string& backupPath, const TImageContent& content) override {
        BackupThroughNewFile(Place, NameIn(backupPath), {Save.Get(), Info}, content, Path);
    }

private:
    std::string Path;
    TFilePlace Place; // the save's own folder, where the backup goes
    TUniqueFd Save;
    struct stat Info;
};

} // namespace

std::unique_ptr<TBackupSource> OpenBackupSource(const std::string& savePath) {
    std::optional<TFilePlace> place = OpenFolderOf(savePath);
    if (!place)
        return nullptr;
    TUniqueFd save(::openat(place->Folder.Get(), place->Name.c_str(), ReadFlags));
    // A save that is a symbolic link lends the backup its target's metadata; the backup
    // itself stays beside the link.
    std::optional<TFilePlace> target;
    if (!save && errno == ELOOP && (target = OpenPlaceOf(savePath)))
        save = TUniqueFd(::openat(target->Folder.Get(), target->Name.c_str(), ReadFlags));
    struct stat info {};
    if (!save || fstat(save.Get(), &info) != 0)
        return nullptr;
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return nullptr;
    }
    return std::make_unique<TPosixBackupSource>(savePath, std::move(*place), std::move(save), info);
}

} // namespace moneypatch
