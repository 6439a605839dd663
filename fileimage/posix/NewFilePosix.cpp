#include "NewFilePosix.h"

#include "FileAttributesPosix.h"
#include "FileIoPosix.h"
#include "InodeFlagsPosix.h"
#include "TemporaryFilePosix.h"

#include <cerrno>
#include <sys/stat.h>

namespace moneypatch {
namespace {

TStatus Because(TAnswer answer, int error) {
    return Answered(answer, SystemReason(error));
}
TStatus BecauseNow(TAnswer answer) {
    return Because(answer, errno);
}

// The folder may not take a new file from this user, or is mounted read-only with the file
// mounted writable in it. A full disk is not one of these: it is reported, not worked around
// by writing into the original.
bool FolderRefusesNewFiles(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// The original may not be renamed over here: a sticky folder and another user's file, or a
// file mounted over its own name.
bool FolderRefusesRename(int error) {
    return error == EACCES || error == EPERM || error == EBUSY || error == EXDEV;
}

class TPosixNewFile final : public TNewFile {
public:
    TPosixNewFile(const TFilePlace& place, std::string name, TTemporaryFile::TKind kind,
                  TNewFileRole role, const TOriginalFile& original)
        : File(place.Folder.Get(), kind, role == TNewFileRole::NewSave ? 0666 : 0600),
          Bytes(TOpenFile::Borrowing(File.Get())), Name(std::move(name)), Original(original) {}

    explicit operator bool() const { return static_cast<bool>(File); }

    TSystemFile& Open() override { return Bytes; }
    std::optional<TFileState> Identity() const override { return Bytes.State(); }

    TStatus TakeOn(TTakeOn what) override {
        const int fd = File.Get();
        switch (what) {
        case TTakeOn::Owner:
            return TakeOnOwner(fd, Original.Info) ? Done() : BecauseNow(TAnswer::Refused);
        case TTakeOn::OwnerOrGroup:
            TakeOnOwnerOrGroup(fd, Original.Info);
            return Done();
        case TTakeOn::Flags: {
            const auto flags = UserFlagsOf(Original.Fd);
            return flags && TakeOnFlags(fd, *flags) ? Done() : BecauseNow(TAnswer::Refused);
        }
        case TTakeOn::PrivateMode:
            return fchmod(fd, 0600) == 0 ? Done() : BecauseNow(TAnswer::Refused);
        case TTakeOn::Permissions:
            return TakeOnModeAndAttributes(fd, Original.Fd, Original.Info)
                       ? Done()
                       : BecauseNow(TAnswer::Refused);
        case TTakeOn::SafePermissions:
            return TakeOnWhatCanBeKept(fd, Original.Fd, Original.Info)
                       ? Done()
                       : BecauseNow(TAnswer::Refused);
        }
        return Done();
    }

    TStatus TakeName(TNaming naming) override {
        switch (naming) {
        case TNaming::Free:
            if (File.TakeFreeName(Name))
                return Done();
            return errno == EEXIST ? BecauseNow(TAnswer::NameTaken)
                                   : BecauseNow(TAnswer::NotThisWay);
        case TNaming::Over:
            // A name still free is taken directly; one that holds a file is replaced, never
            // followed: a link planted under it cannot send the bytes elsewhere.
            if (File.TakeFreeName(Name))
                return Done();
            return ReplaceName();
        case TNaming::OverOriginal:
            break;
        }
        return ReplaceName();
    }

private:
    // An unnamed file is given a name of its own first: a rename cannot replace with it.
    TStatus ReplaceName() {
        if (!File.Link())
            return BecauseNow(TAnswer::NotThisWay);
        if (!File.ReplaceName(Name))
            return BecauseNow(FolderRefusesRename(errno) ? TAnswer::Refused : TAnswer::Failed);
        return Done();
    }

    TTemporaryFile File;
    TOpenFile Bytes;
    std::string Name;
    TOriginalFile Original;
};

} // namespace

void TPosixNewFiles::RemoveLeftovers() const {
    TTemporaryFile::RemoveAbandoned(Place.Folder.Get());
}

TStatus TPosixNewFiles::Make(int kind, TNewFileRole role, const TOriginalFile& original,
                             std::unique_ptr<TNewFile>& made) const {
    const auto fileKind = kind == 0 ? TTemporaryFile::TKind::Unnamed : TTemporaryFile::TKind::Named;
    auto file = std::make_unique<TPosixNewFile>(Place, Name, fileKind, role, original);
    if (!*file) {
        // No /proc, or a file system without unnamed files: a named one may do.
        if (fileKind == TTemporaryFile::TKind::Unnamed)
            return BecauseNow(TAnswer::NotThisWay);
        return BecauseNow(FolderRefusesNewFiles(errno) ? TAnswer::Refused : TAnswer::Failed);
    }
    made = std::move(file);
    return Done();
}

void TPosixNewFiles::SyncFolder() const {
    moneypatch::SyncFolder(Place);
}

} // namespace moneypatch
