// The error kinds raised by the money patch, each carrying its finished message.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace moneypatch {

// Common base: every failure the program reports is one of these.
class Exception : public std::exception {
public:
    explicit Exception(std::string message, std::string reason = {})
        : Message(std::move(message)), Reason(std::move(reason)) {}
    const char* what() const noexcept override { return Message.c_str(); }

    // What the window shows, word for word.
    std::string Message;
    // Why, in the system's words where it said, for the command to add; may be empty.
    std::string Reason;
    // The file the message names, as the caller gave it; empty when it names none.
    std::string NamedFile;
    // Set by a save that wrote into the file itself, failed, and could not put the old bytes
    // back: the file may hold part of the new image.
    bool SavePartlyWritten = false;
    // Set by a replace that could be neither finished nor undone: the original's bytes are
    // whole, but under another name, which the message gives.
    bool SaveMovedAside = false;
};

// The entry is not a valid integer.
class EConvertError : public Exception {
    using Exception::Exception;
};
// The file cannot be opened for reading.
class EFOpenError : public Exception {
    using Exception::Exception;
};
// Memory for the whole file cannot be had.
class EStreamError : public Exception {
    using Exception::Exception;
};
// Fewer bytes could be read than the file holds.
class EReadError : public Exception {
    using Exception::Exception;
};
// The file cannot be created for writing.
class EFCreateError : public Exception {
    using Exception::Exception;
};
// Fewer bytes could be written than the image holds.
class EWriteError : public Exception {
    using Exception::Exception;
};

// Message templates; %s stands for the entry's text or the file's path.
inline constexpr std::string_view SInvalidInteger = "'%s' is not a valid integer value";
inline constexpr std::string_view SFOpenError = "Cannot open file %s";
inline constexpr std::string_view SFTooLarge =
    "Cannot open file %s: it is larger than 2147483647 bytes, the most a save can hold";
inline constexpr std::string_view SMemoryStreamError =
    "Out of memory while expanding memory stream";
inline constexpr std::string_view SReadError = "Stream read error";
inline constexpr std::string_view SFCreateError = "Cannot create file %s";
inline constexpr std::string_view SWriteError = "Stream write error";

// Puts `argument` in place of the template's one %s.
std::string FormatErrorMessage(std::string_view messageTemplate, std::string_view argument);

// The load's and the save's errors that name the file, with the reason when it is known.
[[noreturn]] void RaiseCannotOpen(const std::string& path, std::string reason = {});
[[noreturn]] void RaiseCannotCreate(const std::string& path, std::string reason = {});

// The text the error display shows: the message, with "." appended when its last
// character sorts after "." (so "Cannot open file x" gets a full stop, "...value" too).
std::string DisplayedMessage(std::string_view message);

} // namespace moneypatch
