#include "SharedBlocksPosix.h"

#include "Errors.h"
#include "FileIoPosix.h"
#include "FileSystemPosix.h"
#include "LoadedFile.h"

#include <algorithm>
#include <cstring>
#include <linux/fs.h>
#include <memory>
#include <optional>
#include <sys/ioctl.h>
#include <unistd.h>

namespace moneypatch {
namespace {

// What is compared at a time, and the unit that is written where they differ: a block of the
// file system's at least, since a copy-on-write file system rewrites whole blocks anyway.
constexpr std::size_t Piece = std::size_t{1} << 20;
constexpr std::size_t Block = 4096;

[[noreturn]] void RaiseWriteError() {
    throw EWriteError(std::string(SWriteError), LastSystemReason());
}

// Writes each block of `bytes` that differs from what `reference` holds at the same place into
// the file open as `fd`; `afterEachPiece` runs after each piece.
void WriteWhereDiffering(int fd, int reference, std::span<const std::uint8_t> bytes,
                         const std::function<void()>& afterEachPiece = {}) {
    const auto piece = std::make_unique_for_overwrite<std::uint8_t[]>(Piece);
    for (std::size_t at = 0; at < bytes.size(); at += Piece) {
        const std::span<const std::uint8_t> wanted =
            bytes.subspan(at, std::min(Piece, bytes.size() - at));
        const ssize_t got =
            ReadFullyAt(reference, {piece.get(), wanted.size()}, static_cast<off_t>(at));
        if (got < 0)
            RaiseWriteError();
        for (std::size_t block = 0; block < wanted.size(); block += Block) {
            const std::size_t size = std::min(Block, wanted.size() - block);
            const std::size_t held =
                std::min(size, static_cast<std::size_t>(got) -
                                   std::min(block, static_cast<std::size_t>(got)));
            if (held == size && std::memcmp(piece.get() + block, wanted.data() + block, size) == 0)
                continue;
            if (!WriteFullyAt(fd, wanted.subspan(block, size), static_cast<off_t>(at + block)))
                RaiseWriteError();
        }
        if (afterEachPiece)
            afterEachPiece();
    }
}

} // namespace

bool WriteSharingBlocks(int fd, int source, std::span<const std::uint8_t> bytes,
                        const std::function<void()>& afterEachPiece) {
    // The source as it was just before the clone, judged by the rule a save trusts a file
    // unchanged since its load by.
    TLoadedFile before;
    before.LoadStarted = ClockNow();
    const std::optional<TFileState> stateBefore = StateOfOpenFile(source);
    if (::ioctl(fd, FICLONE, source) != 0) {
        // A clone that failed halfway may have left some of the blocks: none stay.
        if (::ftruncate(fd, 0) != 0)
            RaiseWriteError();
        return false;
    }
    // The clone holds what the source held when it was made. The source's own pages are most
    // likely in memory, where the clone's new ones would come from the disk: it is compared with
    // the source, and where the source is then found unchanged from before the clone until now,
    // that is the clone's comparison too. The clone wrote the source's pages back and made them
    // read-only, so even a write through a mapping changes its times from then on. Only on a
    // local disk: a network file system may show pages and times cached from before the clone.
    bool unchanged = false;
    if (stateBefore && SharesBlocksLocally(source)) {
        WriteWhereDiffering(fd, source, bytes, afterEachPiece);
        const std::optional<TFileState> stateAfter = StateOfOpenFile(source);
        before.State = *stateBefore;
        unchanged = stateAfter && CompareWithLoad(before, *stateAfter) == TChangeVerdict::Unchanged;
    }
    // Otherwise the clone itself is compared: it is never trusted to be the file that was loaded.
    if (!unchanged)
        WriteWhereDiffering(fd, fd, bytes);
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        RaiseWriteError();
    return true;
}

} // namespace moneypatch
