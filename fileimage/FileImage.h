// One file's bytes, whole, as an image: the file as loaded, held open, with the runs of bytes
// changed since kept beside it.
#pragma once

#include "ChangedRuns.h"
#include "ImageContent.h"
#include "LoadedFile.h"
#include "SystemFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace moneypatch {

// The largest file an image can hold: its size is a 32-bit signed count.
inline constexpr std::int64_t MaxImageSize = 2147483647;

class TFileImage {
public:
    // Reads the whole file at `path` (UTF-8), replacing what the image held. Raises
    // EFOpenError when the file cannot be opened or is not an ordinary file, and EReadError
    // when the file does not read back at its size. The file stays open for reading, other
    // programs free to write it; a save tells whether they did.
    void LoadFromFile(const std::string& path);

    // Writes the image over the file at `path`, changing its bytes and nothing else about it.
    // Where a new file can fully stand in for the original, the bytes go to a temporary file
    // that replaces the original only once it is complete and on disk, so a failure leaves
    // the original as it was; otherwise the changed runs are written into the original itself.
    // Raises EFCreateError when the file may not be written (locked, read-only, not a file,
    // or changed since the image was loaded from it, so that another program's save is not
    // silently undone) and EWriteError when the bytes cannot all be written. The image is
    // then the file it saved, with no changes of its own.
    void SaveToFile(const std::string& path) const;

    // The file the image was last loaded from or saved to, as it was then; none before.
    const TLoadedFile* Loaded() const { return Known ? &*Known : nullptr; }

    std::int32_t Size() const { return static_cast<std::int32_t>(Length); }
    // Fills `into` with the image's bytes from `offset` (all inside the image): the file's,
    // with the changes over them. Raises EReadError when the file no longer reads back as it
    // did.
    void ReadAt(std::span<std::uint8_t> into, std::int64_t offset) const;
    // Puts `bytes` at `offset`, inside the image.
    void Change(std::int64_t offset, std::span<const std::uint8_t> bytes);
    const TChangedRuns& Changes() const { return Runs; }

    // What a new file holding the image holds: with the changes, or the file as loaded.
    TImageContent Content(const std::string& path) const;
    TImageContent LoadedContent(const std::string& path) const;

private:
    // The file the image's unchanged bytes are read from: the one loaded, or the one saved.
    mutable std::unique_ptr<TSystemFile> Source;
    mutable std::int64_t Length = 0;
    mutable TChangedRuns Runs;
    // The file the image was last loaded from or saved to, as it was then, so that a save
    // over it can tell that someone else wrote it meanwhile.
    mutable std::optional<TLoadedFile> Known;
};

} // namespace moneypatch
