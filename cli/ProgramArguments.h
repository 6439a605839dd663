// The program's arguments as UTF-8 text.
#pragma once

#include <string>
#include <vector>

namespace moneypatch::cli {

// argv without the program's name. On Windows taken from the wide command line, since the
// narrow one cannot hold names outside the system's code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

} // namespace moneypatch::cli
