// The command's messages, and the check that they really reached their reader.
#pragma once

#include <string>
#include <string_view>

namespace moneypatch::cli {

inline constexpr int ExitFound = 0;
inline constexpr int ExitNotFound = 1;
inline constexpr int ExitError = 2;

// Call first: a reader that went away must show up as a write error to report, not as a
// signal that silently ends the program.
void PrepareStandardStreams();

// Writes `text` to standard output; failures are collected for FinishOutput.
void Print(std::string_view text);

// The line the command prints for an error: the message as the window shows it, then the
// reason in brackets when there is one.
std::string ExplainedMessage(const std::string& message, const std::string& reason);

// "moneypatch: " and the message, on standard error.
void Complain(std::string_view message);

// Flushes and closes standard output and flushes standard error, like gnulib's close_stdout.
// Returns `exitCode`, or ExitError (with a message) when any output was lost.
int FinishOutput(int exitCode);

// From here on a failure that escapes everything else still ends with a message and
// ExitError, never with a bare abort.
void ReportUnexpectedEndsAsErrors();

} // namespace moneypatch::cli
