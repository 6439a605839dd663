// Loading an image: the file read and hashed once, then held for reading; and reading the image.
#include "Errors.h"
#include "FileImage.h"
#include "FileReasons.h"
#include "ReadHashed.h"

namespace moneypatch {

void TFileImage::LoadFromFile(const std::string& path) {
    // The old image is dropped first, so a load refused further down leaves an empty image that
    // knows no file, not the previous one.
    Source.reset();
    Length = 0;
    Runs.Clear();
    Known.reset();
    // Taken before the open, so the recorded start comes before the state and bytes it is kept
    // with.
    const std::int64_t started = ClockNow();
    std::unique_ptr<TSystemFile> file;
    if (const TStatus opened = OpenForLoad(path, file); !opened.Done())
        RaiseCannotOpen(path, ReasonFor(opened));
    const std::optional<TFileState> state = file->State();
    if (!state)
        RaiseCannotOpen(path, LastSystemReason());
    // A file of exactly 2147483647 bytes still loads and one byte more is refused, which keeps the
    // narrowing in Size() lossless.
    if (state->Size > MaxImageSize) {
        EFOpenError error(FormatErrorMessage(SFTooLarge, path));
        error.NamedFile = path;
        throw error;
    }

    const TReadResult read = ReadHashed(*file, state->Size);
    // A file that came up short, or grew while it was read, has no one true image.
    if (read.Outcome == TReadOutcome::Failed)
        throw EReadError(std::string(SReadError), LastSystemReason());
    if (read.Outcome == TReadOutcome::OtherSize)
        throw EReadError(std::string(SReadError), std::string(SReasonResized));
    // Other writers are let in only after the hash is complete.
    if (!file->LetOthersWrite())
        throw EReadError(std::string(SReadError), LastSystemReason());
    Source = std::move(file);
    Length = state->Size;
    Known = TLoadedFile{path, *state, started, read.Hash};
}

void TFileImage::ReadAt(std::span<std::uint8_t> into, std::int64_t offset) const {
    // An empty read succeeds even when there is no source.
    if (into.empty())
        return;
    const std::optional<std::size_t> got =
        Source ? Source->ReadAt(into, offset) : std::optional<std::size_t>();
    if (!got)
        throw EReadError(std::string(SReadError), LastSystemReason());
    if (*got != into.size())
        throw EReadError(std::string(SReadError), std::string(SReasonResized));
    // The runs go on last, or the file's bytes would overwrite them.
    Runs.Overlay(into, offset);
}

void TFileImage::Change(std::int64_t offset, std::span<const std::uint8_t> bytes) {
    Runs.Put(offset, bytes);
}

TImageContent TFileImage::Content(const std::string& path) const {
    TImageContent content = LoadedContent(path);
    content.Changes = &Runs;
    return content;
}

TImageContent TFileImage::LoadedContent(const std::string& path) const {
    // Source and load record are borrowed from this image, so the content must be used before
    // another load replaces them.
    return {Source.get(), Loaded(), Length, nullptr, path};
}

} // namespace moneypatch
