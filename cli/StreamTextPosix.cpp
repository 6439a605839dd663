#include "StreamText.h"

namespace moneypatch::cli {

bool WriteText(std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

} // namespace moneypatch::cli
