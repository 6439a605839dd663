// Text to standard output or standard error, as the reader sees it: the program's texts are
// UTF-8, and a Windows console shows UTF-8 bytes as another code page's letters.
#pragma once

#include <cstdio>
#include <string_view>

namespace moneypatch::cli {

// Writes `text` (UTF-8) to `stream`: as it is to a file or a pipe, and on Windows as wide
// characters to a console. False on a failure, errno set where the system set it.
bool WriteText(std::FILE* stream, std::string_view text);

} // namespace moneypatch::cli
