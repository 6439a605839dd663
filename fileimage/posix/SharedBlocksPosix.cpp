#include "SharedBlocksPosix.h"

#include "Errors.h"
#include "FileIoPosix.h"

#include <algorithm>
#include <cstring>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace moneypatch {
namespace {

// What is compared at a time, and the unit that is written where they differ: a block of the
// file system's at least, since a copy-on-write file system rewrites whole blocks anyway.
constexpr std::size_t Piece = std::size_t{1} << 20;
constexpr std::size_t Block = 4096;

[[noreturn]] void RaiseWriteError() {
    throw EWriteError(std::string(SWriteError), LastSystemReason());
}

} // namespace

bool WriteSharingBlocks(int fd, int source, std::span<const std::uint8_t> bytes) {
    if (::ioctl(fd, FICLONE, source) != 0) {
        // A clone that failed halfway may have left some of the blocks: none stay.
        if (::ftruncate(fd, 0) != 0)
            RaiseWriteError();
        return false;
    }
    // The clone is what `source` holds now: it is compared with the bytes wanted, never
    // trusted to be the file that was loaded.
    std::vector<std::uint8_t> piece(Piece);
    for (std::size_t at = 0; at < bytes.size(); at += Piece) {
        const std::span<const std::uint8_t> wanted =
            bytes.subspan(at, std::min(Piece, bytes.size() - at));
        const ssize_t got = ReadFullyAt(fd, {piece.data(), wanted.size()}, static_cast<off_t>(at));
        if (got < 0)
            RaiseWriteError();
        for (std::size_t block = 0; block < wanted.size(); block += Block) {
            const std::size_t size = std::min(Block, wanted.size() - block);
            const std::size_t held =
                std::min(size, static_cast<std::size_t>(got) -
                                   std::min(block, static_cast<std::size_t>(got)));
            if (held == size && std::memcmp(piece.data() + block, wanted.data() + block, size) == 0)
                continue;
            if (!WriteFullyAt(fd, wanted.subspan(block, size), static_cast<off_t>(at + block)))
                RaiseWriteError();
        }
    }
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        RaiseWriteError();
    return true;
}

} // namespace moneypatch
