// The one way every new file of a save is made: the original's stand-in, a save under a free
// name, and a backup.
#pragma once

#include "ImageContent.h"
#include "NewFile.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace moneypatch {

struct TPutNewFile {
    // Done; Refused when the file cannot be what its role asks, or the folder refuses the file
    // or its name; NameTaken when a file appeared under a free name meanwhile.
    TStatus Status;
    // Which file was put under the name.
    std::optional<TFileState> Written = std::nullopt;
};

// Makes a new file in `place` for `role`, fills it with `content`, syncs it and names it as
// `naming` says, the folder synced after, once what killed runs left there is gone; another
// kind of file is tried where one cannot be made or named. Raises EWriteError when the bytes
// cannot be written or synced, and EFCreateError naming `content.Path` on any failure other
// than the answers above; nothing is then left behind, but for a replace that could be neither
// finished nor undone (marked SaveMovedAside, the message saying where each file is).
TPutNewFile PutNewFile(TNewFilePlace& place, TNewFileRole role, TNaming naming,
                       const TImageContent& content);

// The same for a file of `bytes` from the program's memory; errors name `path`.
TPutNewFile PutNewFile(TNewFilePlace& place, TNewFileRole role, TNaming naming,
                       std::span<const std::uint8_t> bytes, const std::string& path);

} // namespace moneypatch
