/*
 * Reads an amount from text and, when the parser rejects a number for its size, raises the
 * parser's error again with the accepted range appended.
 */
#include "AmountArgument.h"

#include "Errors.h"
#include "ParseMoneyAmount.h"

namespace moneypatch::cli {

const char* const SOutOfRange =
    "(out of range: decimal -2147483648 to 2147483647, hexadecimal up to $FFFFFFFF)";

std::int32_t ParseAmountArgument(std::string_view text) {
    try {
        return ParseMoneyAmount(text);
    } catch (const EConvertError& error) {
        // Malformed text keeps the parser's own error.
        if (!MoneyAmountOutOfRange(text))
            throw;
        throw EConvertError(DisplayedMessage(error.Message) + " " + SOutOfRange);
    }
}

} // namespace moneypatch::cli
