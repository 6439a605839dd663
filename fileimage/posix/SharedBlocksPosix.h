// A new file that shares the blocks of the file it stands in for, where the file system can
// share them (btrfs, XFS): only the blocks that differ are written, and the rest costs no
// writing at all.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace moneypatch {

// Makes the empty file open as `fd` (for reading and writing) a clone of the file open as
// `source`, then writes each block where the clone differs from `bytes` and gives it their
// size, so that it holds exactly `bytes` whatever `source` held. False, with the file empty,
// where the file system cannot share blocks between the two. Raises EWriteError when the
// clone cannot be read or written. `afterEachPiece`, for tests, runs each time a piece of the
// source has been compared.
bool WriteSharingBlocks(int fd, int source, std::span<const std::uint8_t> bytes,
                        const std::function<void()>& afterEachPiece = {});

} // namespace moneypatch
