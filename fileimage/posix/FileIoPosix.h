// Whole reads and writes on a POSIX descriptor, carried on across short transfers and EINTR,
// and the folder a path names its file in.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>

namespace moneypatch {

// Reads from the current position until `buffer` is full or the file ends; returns how much
// was read, or -1 on an error.
ssize_t ReadFully(int fd, std::span<std::uint8_t> buffer);

// As ReadFully, from `offset` without moving the file position.
ssize_t ReadFullyAt(int fd, std::span<std::uint8_t> buffer, off_t offset);

// Writes all of `bytes` at the current position; false on an error.
bool WriteFully(int fd, std::span<const std::uint8_t> bytes);

// Writes all of `bytes` at `offset` without moving the file position; false on an error.
bool WriteFullyAt(int fd, std::span<const std::uint8_t> bytes, off_t offset);

// The system's words for an errno value.
std::string SystemReason(int error);

// The folder that holds `path`: everything before the last slash, "." for a bare name.
std::string FolderOf(const std::string& path);

} // namespace moneypatch
