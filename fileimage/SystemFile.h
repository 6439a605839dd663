// What the save's rules ask of each system: an open file to read and write at an offset, its
// size, sync and state, the clock, and the system's words for what went wrong. posix/ and
// windows/ each give the same functions under the same names.
#pragma once

#include "LoadedFile.h"
#include "SystemStatus.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace moneypatch {

// An open file: a descriptor on POSIX, a handle on Windows, closed with the object.
class TSystemFile {
public:
    virtual ~TSystemFile() = default;

    // Reads from `offset` until `buffer` is full or the file ends; how much was read, or
    // nothing on an error (LastSystemReason then says why).
    virtual std::optional<std::size_t> ReadAt(std::span<std::uint8_t> buffer,
                                              std::int64_t offset) const = 0;
    // Writes all of `bytes` at `offset`; false on an error.
    virtual bool WriteAt(std::span<const std::uint8_t> bytes, std::int64_t offset) = 0;
    // Cuts or extends the file to `size` bytes.
    virtual bool Resize(std::int64_t size) = 0;
    // Makes what was written durable.
    virtual bool Sync() = 0;
    // Gives the file the modification time now, where writing into it does not (FAT through
    // FUSE keeps the old one).
    virtual bool SetModifiedNow() = 0;
    // Which file it is, its size, times and links; nothing when the system cannot tell.
    virtual std::optional<TFileState> State() const = 0;
    // Lets other programs write the file again once it has been read, keeping it open for
    // reading.
    virtual bool LetOthersWrite() = 0;
    // Makes this empty file share all the blocks of `source`, a file of the same system;
    // false where the file system cannot share them.
    virtual bool CloneFrom(const TSystemFile& source) = 0;
    // Copies the first `size` bytes of `source` into this empty file with the system moving
    // them, never through the program's memory; false where it cannot.
    virtual bool CopyFrom(const TSystemFile& source, std::int64_t size) = 0;
};

// Opens `path` (UTF-8) to load it: an ordinary file, for reading, with other programs kept
// from writing it while it is read. Folder, NotAFile, Locked or Failed when it cannot.
TStatus OpenForLoad(const std::string& path, std::unique_ptr<TSystemFile>& file);

// The system's words for the error of the last call that failed (errno, GetLastError).
std::string LastSystemReason();

// The system's clock, in the file times' unit: nanoseconds since 1970.
std::int64_t ClockNow();

// The folder that holds `path`: everything before the last separator, "." for a bare name
// (on Windows, of the path made absolute).
std::string FolderOf(const std::string& path);
// The name `path` gives its file in that folder.
std::string NameIn(const std::string& path);
// Whether two paths are the same name as the system compares names (on Windows, made
// absolute and compared without regard to case).
bool SamePath(const std::string& a, const std::string& b);

} // namespace moneypatch
