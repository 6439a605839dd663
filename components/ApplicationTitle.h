#pragma once

#include <string>
#include <string_view>

namespace components {

// The title a program gets from its file's name: the part after the last "\" or "/", cut at
// its first ".", with every letter after the first in lower case ("C:\x\BRAMBLE.EXE" gives
// "Bramble").
std::string TitleFromProgramPath(std::string_view path);

// The full path of the running program file, UTF-8.
std::string ProgramPath();

} // namespace components
