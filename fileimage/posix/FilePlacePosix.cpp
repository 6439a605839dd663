#include "FilePlacePosix.h"

#include "FileIoPosix.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

namespace moneypatch {

std::optional<TFilePlace> OpenFolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    TFilePlace place;
    place.Name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (place.Name.empty() || place.Name == "." || place.Name == "..") {
        errno = EISDIR;
        return std::nullopt;
    }
    const std::string folder = FolderOf(path);
    place.Folder = TUniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    place.Syncable = static_cast<bool>(place.Folder);
    if (!place.Folder && errno == EACCES)
        place.Folder = TUniqueFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!place.Folder)
        return std::nullopt;
    return place;
}

std::optional<TFilePlace> OpenPlaceOf(const std::string& path) {
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return OpenFolderOf(path);
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr)
        return std::nullopt;
    return OpenFolderOf(resolved);
}

void SyncFolder(const TFilePlace& place) {
    if (place.Syncable && fsync(place.Folder.Get()) != 0) {
        // Not every file system can sync a folder.
    }
}

} // namespace moneypatch
