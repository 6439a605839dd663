#include "ApplicationTitle.h"

namespace components {

namespace {

// Bytes in the UTF-8 sequence that starts `text`; a malformed one counts as one byte.
std::size_t FirstCharacterLength(std::string_view text) {
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 1;
    return length;
}

} // namespace

std::string TitleFromProgramPath(std::string_view path) {
    if (auto slash = path.find_last_of("\\/"); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    path = path.substr(0, path.find('.'));
    const std::size_t first = FirstCharacterLength(path);
    return std::string(path.substr(0, first)) + LowerCase(path.substr(first));
}

} // namespace components
