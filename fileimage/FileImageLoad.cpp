#include "ContentHash.h"
#include "Errors.h"
#include "FileImage.h"
#include "FileReasons.h"
#include "SystemFile.h"

#include <algorithm>

namespace moneypatch {

void TFileImage::LoadFromFile(const std::string& path) {
    Buffer.Allocate(0);
    Known.reset();
    const std::int64_t started = ClockNow();
    const std::unique_ptr<TSystemFile> file = OpenForLoad(path);
    const std::optional<TFileState> state = file->State();
    if (!state)
        RaiseCannotOpen(path, LastSystemReason());
    if (state->Size > MaxImageSize)
        throw EFOpenError(FormatErrorMessage(SFTooLarge, path));

    const auto size = static_cast<std::size_t>(state->Size);
    Buffer.Allocate(size);
    const auto bytes = Buffer.Bytes();
    TContentHash hash;
    const auto failed = [&](std::string reason) {
        Buffer.Allocate(0);
        throw EReadError(std::string(SReadError), std::move(reason));
    };
    for (std::size_t at = 0; at < size; at += HashedPiece) {
        const auto piece = bytes.subspan(at, std::min(HashedPiece, size - at));
        const std::optional<std::size_t> got = file->ReadAt(piece, static_cast<std::int64_t>(at));
        if (!got)
            failed(LastSystemReason());
        // A file that came up short has no one true image.
        if (*got != piece.size())
            failed(std::string(SReasonResized));
        hash.Add(piece);
    }
    // Nor has one that grew while it was read.
    std::uint8_t extra = 0;
    const std::optional<std::size_t> more = file->ReadAt({&extra, 1}, state->Size);
    if (!more)
        failed(LastSystemReason());
    if (*more != 0)
        failed(std::string(SReasonResized));
    Known = TLoadedFile{path, *state, started, hash.Value()};
}

} // namespace moneypatch
