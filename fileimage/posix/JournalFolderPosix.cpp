// The folders journals are kept in on POSIX: the save's own, reached through its descriptor,
// and the user's state folder.
#include "JournalFolderPosix.h"

#include "FileIoPosix.h"
#include "FilePlacePosix.h"
#include "NewFilePosix.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moneypatch {
namespace {

TStatus FailedNow() {
    return Answered(errno == ENOENT ? TAnswer::Missing : TAnswer::Failed, LastSystemReason());
}

// New files of one name in a journal folder, private to this user.
class TPosixJournalFiles final : public TNewFilePlace {
public:
    TPosixJournalFiles(const TFilePlace& place, std::string name) : Files(place, std::move(name)) {}

    void RemoveLeftovers() override { Files.RemoveLeftovers(); }
    int NewFileKinds() const override { return TPosixNewFiles::Kinds(); }
    TStatus MakeNewFile(int kind, TNewFileRole role, std::unique_ptr<TNewFile>& made) override {
        return Files.Make(kind, role, {}, made);
    }
    void SyncFolder() override { Files.SyncFolder(); }

private:
    TPosixNewFiles Files;
};

class TPosixJournalFolder final : public TJournalFolder {
public:
    TPosixJournalFolder(TFilePlace place, std::string path)
        : Place(std::move(place)), Path(std::move(path)) {}

    std::unique_ptr<TNewFilePlace> NewFilesNamed(const std::string& name) override {
        return std::make_unique<TPosixJournalFiles>(Place, name);
    }

    bool SyncsNames() const override { return Place.Syncable; }

    TStatus Read(const std::string& name, std::size_t limit,
                 std::vector<std::uint8_t>& bytes) const override {
        constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
        const TUniqueFd fd(::openat(Place.Folder.Get(), name.c_str(), flags));
        struct stat info {};
        if (!fd || fstat(fd.Get(), &info) != 0)
            return FailedNow();
        if (!S_ISREG(info.st_mode))
            return Answered(TAnswer::NotAFile);
        // A journal says what to write into a save: only one none but this user could write.
        if (info.st_uid != geteuid() || (info.st_mode & 022) != 0)
            return Answered(TAnswer::Refused);
        if (static_cast<std::uint64_t>(info.st_size) > limit)
            return Answered(TAnswer::Failed, SystemReason(EFBIG));
        bytes.resize(static_cast<std::size_t>(info.st_size));
        const ssize_t got = ReadFullyAt(fd.Get(), bytes, 0);
        if (got < 0)
            return FailedNow();
        bytes.resize(static_cast<std::size_t>(got));
        return Done();
    }

    TStatus Remove(const std::string& name) override {
        if (unlinkat(Place.Folder.Get(), name.c_str(), 0) != 0)
            return FailedNow();
        return Done();
    }

    std::vector<std::string> NamesEndingIn(const std::string& ending) const override {
        std::vector<std::string> names;
        const int fd = ::openat(Place.Folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* folder = fd >= 0 ? fdopendir(fd) : nullptr;
        if (!folder) {
            if (fd >= 0)
                close(fd);
            return names;
        }
        while (const dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (name.size() > ending.size() &&
                name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                names.push_back(name);
        }
        closedir(folder);
        return names;
    }

    std::string PathOf(const std::string& name) const override { return Path + "/" + name; }

private:
    TFilePlace Place;
    std::string Path;
};

// Makes each missing folder of `path`, the last ones this user's alone, each made durable in
// its parent: a journal in a folder whose own name a power cut took is lost with it.
bool MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) == 0) {
            const std::size_t parent = part.find_last_of('/');
            const std::string above = parent == 0 ? "/" : part.substr(0, parent);
            const TUniqueFd folder(::open(above.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (folder)
                fsync(folder.Get());
        } else if (errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos)
            return true;
    }
}

} // namespace

std::unique_ptr<TJournalFolder> JournalFolderIn(const TFilePlace& place, std::string path) {
    TFilePlace copy;
    copy.Folder = TUniqueFd(fcntl(place.Folder.Get(), F_DUPFD_CLOEXEC, 0));
    if (!copy.Folder)
        return nullptr;
    copy.Syncable = place.Syncable;
    return std::make_unique<TPosixJournalFolder>(std::move(copy), std::move(path));
}

TStatus OpenFolderBeside(const std::string& savePath, std::unique_ptr<TJournalFolder>& folder) {
    // Where the bytes live, as the save reaches its folder: a link's target's.
    std::optional<TFilePlace> place = OpenPlaceOf(savePath);
    if (!place)
        return FailedNow();
    folder = std::make_unique<TPosixJournalFolder>(std::move(*place), FolderOf(savePath));
    return Done();
}

TStatus OpenStateFolder(TIfMissing ifMissing, std::unique_ptr<TJournalFolder>& folder) {
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    std::string base;
    if (state && state[0] == '/')
        base = state;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.local/state";
    else
        return Answered(TAnswer::Missing);
    const std::string path = base + "/bramblecourt-money-patcher";
    if (ifMissing == TIfMissing::Make && !MakeFolders(path))
        return FailedNow();
    TFilePlace place;
    place.Folder = TUniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!place.Folder)
        return FailedNow();
    // Another user's folder under this name is no place for this user's saves' bytes.
    struct stat info {};
    if (fstat(place.Folder.Get(), &info) != 0 || info.st_uid != geteuid())
        return Answered(TAnswer::Refused);
    place.Syncable = true;
    folder = std::make_unique<TPosixJournalFolder>(std::move(place), path);
    return Done();
}

} // namespace moneypatch
