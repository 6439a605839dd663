// The command's runs: today's patch, and the listed or narrowed pass.
#pragma once

#include "CommandLine.h"

namespace moneypatch::cli {

// Loads FILE, patches and saves it (or, with --dry-run, only lists what would change),
// prints the outcome and returns the exit status. Raises the library's errors.
int RunCommand(const TCommandLine& commandLine);

} // namespace moneypatch::cli
