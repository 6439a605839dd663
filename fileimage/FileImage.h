// One file's bytes, whole, in memory.
#pragma once

#include "ByteBuffer.h"
#include "LoadedFile.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace moneypatch {

// The largest file an image can hold: its size is a 32-bit signed count.
inline constexpr std::int64_t MaxImageSize = 2147483647;

class TFileImage {
public:
    // Reads the whole file at `path` (UTF-8), replacing what the image held. Raises
    // EFOpenError when the file cannot be opened or is not an ordinary file, EStreamError
    // when memory runs out and EReadError when the file does not read back at its size.
    void LoadFromFile(const std::string& path);

    // Writes the image over the file at `path`, changing its bytes and nothing else about it.
    // Where a new file can fully stand in for the original, the bytes go to a temporary file
    // that replaces the original only once it is complete and on disk, so a failure leaves
    // the original as it was; otherwise the image is written into the original itself.
    // Raises EFCreateError when the file may not be written (locked, read-only, not a file,
    // or changed since the image was loaded from it, so that another program's save is not
    // silently undone) and EWriteError when the bytes cannot all be written.
    void SaveToFile(const std::string& path) const;

    // The file the image was last loaded from or saved to, as it was then; none before.
    const TLoadedFile* Loaded() const { return Known ? &*Known : nullptr; }

    std::int32_t Size() const { return static_cast<std::int32_t>(Buffer.Size()); }
    std::span<std::uint8_t> Bytes() { return Buffer.Bytes(); }
    std::span<const std::uint8_t> Bytes() const { return Buffer.Bytes(); }

private:
    TByteBuffer Buffer;
    // The file the image was last loaded from or saved to, as it was then, so that a save
    // over it can tell that someone else wrote it meanwhile.
    mutable std::optional<TLoadedFile> Known;
};

} // namespace moneypatch
