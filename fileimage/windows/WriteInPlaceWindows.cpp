/*
 * Writes an image into an already open file, touching only the span from the first to the last
 * differing byte. ChangedRange finds that span; WriteInPlace saves the old bytes it is about to
 * lose, writes, adjusts the length and flushes. If a step fails, it tries to put the old content
 * back and then throws EWriteError.
 */
#include "WriteInPlaceWindows.h"

#include "Errors.h"
#include "FileIoWindows.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace moneypatch {
namespace {

bool SeekTo(HANDLE file, std::size_t offset) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
}

} // namespace

ByteRange ChangedRange(HANDLE file, std::span<const std::uint8_t> image) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || !SeekTo(file, 0))
        return {0, image.size()};
    const auto fileSize = static_cast<std::size_t>(size.QuadPart);
    const std::size_t common = std::min(fileSize, image.size());

    // Compared a block at a time: the file is not held in memory a second time.
    std::vector<std::uint8_t> block(std::size_t{1} << 16);
    std::optional<std::size_t> first;
    std::size_t end = 0;
    for (std::size_t at = 0; at < common;) {
        const std::size_t want = std::min(block.size(), common - at);
        bool failed = false;
        if (ReadFully(file, block.data(), want, failed) != want)
            return {0, image.size()}; // unreadable: write it all
        for (std::size_t i = 0; i < want; ++i) {
            if (block[i] != image[at + i]) {
                if (!first)
                    first = at + i;
                // One past the latest difference, so equal bytes in between are included: ABCDE
                // against AXCYE gives first 1 and end 4, a range of offset 1 and length 3.
                end = at + i + 1;
            }
        }
        at += want;
    }
    if (fileSize != image.size()) {
        // With equal beginnings, growing from 10 to 14 bytes gives offset 10 and length 4;
        // shrinking from 10 to 6 gives first and end both 6, an empty range, and the resize alone
        // does the work.
        if (!first)
            first = common;
        end = image.size();
    }
    if (!first || end <= *first)
        return {};
    return {*first, end - *first};
}

void WriteInPlace(HANDLE file, std::span<const std::uint8_t> image) {
    const ByteRange range = ChangedRange(file, image);
    LARGE_INTEGER size{};
    const bool sized = GetFileSizeEx(file, &size);
    const auto fileSize = static_cast<std::size_t>(sized ? size.QuadPart : 0);
    const bool resize = !sized || fileSize != image.size();

    // What the file holds where the save changes it (and past the image's end, where it
    // shrinks), so that a write that fails part way can be undone.
    const std::size_t oldFrom = range.Length > 0 ? range.Offset : std::min(fileSize, image.size());
    // Shrinking from 10 to 6 bytes with an equal beginning saves bytes 6 to 9; growing that way
    // saves none, as nothing old is overwritten.
    const std::size_t oldEnd = std::min(fileSize, resize ? fileSize : range.Offset + range.Length);
    std::vector<std::uint8_t> old(oldEnd > oldFrom ? oldEnd - oldFrom : 0);
    bool readFailed = false;
    const bool restorable = sized && SeekTo(file, oldFrom) &&
                            ReadFully(file, old.data(), old.size(), readFailed) == old.size();
    // Always throws, so the checks below need no return after calling it.
    const auto failed = [&] {
        // Best effort: the save has failed already.
        if (restorable) {
            if (SeekTo(file, oldFrom))
                (void)WriteFully(file, old);
            if (resize && SeekTo(file, fileSize))
                (void)SetEndOfFile(file);
            (void)FlushFileBuffers(file);
        }
        throw EWriteError(std::string(SWriteError));
    };

    if (range.Length > 0 && (!SeekTo(file, range.Offset) ||
                             !WriteFully(file, image.subspan(range.Offset, range.Length))))
        failed();
    // SetEndOfFile cuts at the file pointer, hence the seek first.
    if (resize && (!SeekTo(file, image.size()) || !SetEndOfFile(file)))
        failed();
    if (!FlushFileBuffers(file))
        failed();
}

} // namespace moneypatch
