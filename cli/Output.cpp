#include "Output.h"

#include "Errors.h"
#include "StreamText.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace moneypatch::cli {
namespace {

bool AnythingPrinted = false;
// The first failure to write to standard output, as errno; 0 while there is none.
int PrintError = 0;

void NoteFailure(int error) {
    if (PrintError == 0)
        PrintError = error != 0 ? error : EIO;
}

[[noreturn]] void EndOnTerminate() {
    std::fputs("moneypatch: unexpected internal failure\n", stderr);
    std::fflush(stderr);
    std::_Exit(ExitError);
}

} // namespace

void PrepareStandardStreams() {
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

void Print(std::string_view text) {
    // Once output has failed, the rest would fail too.
    if (PrintError != 0)
        return;
    AnythingPrinted = true;
    errno = 0;
    if (!WriteText(stdout, text))
        NoteFailure(errno);
}

// Builds no string of its own: it also reports running out of memory.
void Complain(std::string_view message) {
    WriteText(stderr, "moneypatch: ");
    WriteText(stderr, message);
    WriteText(stderr, "\n");
}

int FinishOutput(int exitCode) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        NoteFailure(errno);
    errno = 0;
    // A closed standard output is no error when nothing was meant for it.
    if (std::fclose(stdout) != 0 && (AnythingPrinted || errno != EBADF))
        NoteFailure(errno);
    if (PrintError != 0) {
        Complain(std::string("write error: ") + std::strerror(PrintError));
        exitCode = ExitError;
    }
    if (std::fflush(stderr) != 0 || std::ferror(stderr))
        exitCode = ExitError;
    return exitCode;
}

void ReportUnexpectedEndsAsErrors() {
    std::set_terminate(EndOnTerminate);
}

std::string ExplainedMessage(const std::string& message, const std::string& reason) {
    const std::string shown = DisplayedMessage(message);
    return reason.empty() ? shown : shown + " (" + reason + ")";
}

} // namespace moneypatch::cli
