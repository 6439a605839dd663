// The program's arguments and environment as UTF-8 text.
#pragma once

#include <string>
#include <vector>

namespace moneypatch::cli {

// argv without the program's name. On Windows taken from the wide command line, since the
// narrow one cannot hold names outside the system's code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The environment variable's value as UTF-8; empty when it is not set.
std::string EnvironmentVariable(const char* name);

} // namespace moneypatch::cli
