// Filling a new file with an image's bytes: copied by the file system where it can, the changed
// runs written over the copy, and the copy proved to be the file loaded.
#include "ImageContent.h"

#include "Errors.h"
#include "FileReasons.h"
#include "ReadHashed.h"

namespace moneypatch {
namespace {

// Below this, sharing blocks or a copy by the system costs more than writing the bytes.
constexpr std::int64_t LeastCopiedSize = std::int64_t{4} << 20;
// More runs than one in this many bytes cost more to write one by one over a copy than the
// whole file costs to stream: a write of its own for each of millions of places.
constexpr std::int64_t LeastBytesPerRun = 4096;

[[noreturn]] void RaiseWriteError() {
    throw EWriteError(std::string(SWriteError), LastSystemReason());
}

[[noreturn]] void RaiseNotAsLoaded(const TImageContent& content) {
    RaiseCannotCreate(content.Path, std::string(SReasonChanged));
}

// Read through one buffer, the runs put over each piece once it was hashed; the hash proves
// what was read is the file as loaded.
void WriteThroughBuffer(TSystemFile& file, const TImageContent& content) {
    // The first write that fails ends the copy, its reason taken at once.
    const TReadResult read = ReadHashed(*content.Source, content.Size,
                                        [&](std::span<std::uint8_t> piece, std::int64_t at) {
                                            if (content.Changes)
                                                content.Changes->Overlay(piece, at);
                                            if (!file.WriteAt(piece, at))
                                                RaiseWriteError();
                                        });
    if (read.Outcome == TReadOutcome::Failed)
        throw EWriteError(std::string(SWriteError), LastSystemReason());
    if (read.Outcome != TReadOutcome::Whole || read.Hash != content.Loaded->Hash)
        RaiseNotAsLoaded(content);
}

// Whether what the file system copied is the file as loaded: the source's times say so where
// they can be trusted, else the copy is read back.
bool CopyIsAsLoaded(const TSystemFile& copy, const TImageContent& content) {
    const std::optional<TFileState> after = content.Source->State();
    const std::optional<TFileState> copied = copy.State();
    if (after && copied && copied->Size == content.Size &&
        CompareWithLoad(*content.Loaded, *after) == TChangeVerdict::Unchanged)
        return true;
    const TReadResult read = ReadHashed(copy, content.Size);
    return read.Outcome == TReadOutcome::Whole && read.Hash == content.Loaded->Hash;
}

} // namespace

void WriteContent(TSystemFile& file, const TImageContent& content, bool mayShare) {
    if (!content.Source || content.Size == 0)
        return;
    if (!content.Loaded)
        RaiseCannotCreate(content.Path, std::string(SReasonNotReadBack));
    const bool fewRuns = !content.Changes || static_cast<std::int64_t>(content.Changes->Count()) <=
                                                 content.Size / LeastBytesPerRun;
    const bool large = content.Size >= LeastCopiedSize && fewRuns;
    const bool copied = large && ((mayShare && file.CloneFrom(*content.Source)) ||
                                  file.CopyFrom(*content.Source, content.Size));
    if (!copied) {
        // A copy that failed halfway may have left some of the bytes: none stay.
        if (large && !file.Resize(0))
            RaiseWriteError();
        WriteThroughBuffer(file, content);
        return;
    }
    if (!CopyIsAsLoaded(file, content))
        RaiseNotAsLoaded(content);
    if (content.Changes)
        content.Changes->ForEach([&](std::int64_t at, std::span<const std::uint8_t> bytes) {
            if (!file.WriteAt(bytes, at))
                RaiseWriteError();
            return true;
        });
    // Nothing of a source that grew during the copy stays.
    if (!file.Resize(content.Size))
        RaiseWriteError();
}

} // namespace moneypatch
