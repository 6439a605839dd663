#pragma once

#include <string>
#include <string_view>

namespace components {

// The title a program gets from its file's name: the part after the last "\" or "/", cut at
// its first ".", with every letter after the first in lower case ("C:\x\BRAMBLE.EXE" gives
// "Bramble", "/x/SPIELSTÄNDE" gives "Spielstände"). UTF-8 in and out.
std::string TitleFromProgramPath(std::string_view path);

// UTF-8 text in lower case by Unicode's rules, the same in every locale; each toolkit's code
// supplies it. Malformed UTF-8 comes out as U+FFFD.
std::string LowerCase(std::string_view text);

// The full path of the running program file, UTF-8.
std::string ProgramPath();

} // namespace components
