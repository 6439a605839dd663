// An amount from the command line: the window's reading, with the range said when a number
// is too large or too small.
#pragma once

#include <cstdint>
#include <string_view>

namespace moneypatch::cli {

// "(out of range: decimal -2147483648 to 2147483647, hexadecimal up to $FFFFFFFF)"
extern const char* const SOutOfRange;

// ParseMoneyAmount. A number outside the range raises EConvertError with the parser's own
// message, its full stop, and SOutOfRange after it.
std::int32_t ParseAmountArgument(std::string_view text);

} // namespace moneypatch::cli
