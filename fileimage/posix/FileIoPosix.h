// Whole reads and writes on a POSIX descriptor, carried on across short transfers and EINTR,
// and the open file the save's rules work with.
#pragma once

#include "SystemFile.h"
#include "UniqueFd.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>

namespace moneypatch {

// Reads from `offset` until `buffer` is full or the file ends; returns how much was read, or
// -1 on an error.
ssize_t ReadFullyAt(int fd, std::span<std::uint8_t> buffer, off_t offset);

// Writes all of `bytes` at the current position; false on an error.
bool WriteFully(int fd, std::span<const std::uint8_t> bytes);

// Writes all of `bytes` at `offset` without moving the file position; false on an error.
bool WriteFullyAt(int fd, std::span<const std::uint8_t> bytes, off_t offset);

// The state of the file open as `fd`, with whether its file system keeps its times; nothing
// when it cannot be read.
std::optional<TFileState> StateOfOpenFile(int fd);

// The system's words for an errno value.
std::string SystemReason(int error);

class TOpenFile final : public TSystemFile {
public:
    explicit TOpenFile(TUniqueFd fd) : Owned(std::move(fd)), Fd(Owned.Get()) {}
    // The file open as `fd`, which stays its owner's to close.
    static TOpenFile Borrowing(int fd) { return TOpenFile(fd); }
    int Get() const { return Fd; }

    std::optional<std::size_t> ReadAt(std::span<std::uint8_t> buffer,
                                      std::int64_t offset) const override;
    bool WriteAt(std::span<const std::uint8_t> bytes, std::int64_t offset) override;
    bool Resize(std::int64_t size) override;
    bool Sync() override;
    bool SetModifiedNow() override;
    std::optional<TFileState> State() const override;
    bool LetOthersWrite() override;
    bool CloneFrom(const TSystemFile& source) override;
    bool CopyFrom(const TSystemFile& source, std::int64_t size) override;

private:
    explicit TOpenFile(int fd) : Fd(fd) {}

    TUniqueFd Owned;
    int Fd = -1;
};

} // namespace moneypatch
