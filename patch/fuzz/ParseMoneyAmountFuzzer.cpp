// ParseMoneyAmount against a second reading of the entry rules, written separately here:
// both must accept with the same value, or both reject, and agree on which rejections are
// for the number's size alone.
#include "Errors.h"
#include "ParseMoneyAmount.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The rules, read plainly: spaces, then "-" or "+" and decimal digits, or "$", "x", "X",
// "0x", "0X" and hexadecimal digits, or decimal digits; the value must fit in 32 bits.
// Works in 64-bit arithmetic with a cap, unlike the code under test. Sets `outOfRange` when
// the text has that form and only its value is too large or too small.
std::optional<std::int64_t> Reference(const std::string& text, bool& outOfRange) {
    outOfRange = false;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i == text.size())
        return std::nullopt;
    bool hex = false, negative = false;
    if (text[i] == '-' || text[i] == '+') {
        negative = text[i] == '-';
        ++i;
    } else if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
        hex = true;
        ++i;
    } else if (text[i] == '0' && i + 1 < text.size() &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    bool tooLarge = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        if (!tooLarge)
            value = value * (hex ? 16 : 10) + digit;
        // Past any 32-bit reading: stop counting before overflowing, keep checking the digits.
        tooLarge = tooLarge || value > 0xFFFFFFFFll;
    }
    if (hex && !tooLarge)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    if (!hex && !tooLarge && value <= (negative ? 2147483648ll : 2147483647ll))
        return negative ? -value : value;
    outOfRange = true;
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool outOfRange;
    const std::optional<std::int64_t> expected = Reference(text, outOfRange);
    std::optional<std::int64_t> actual;
    try {
        actual = moneypatch::ParseMoneyAmount(text);
    } catch (const moneypatch::EConvertError& error) {
        if (error.Message != "'" + text + "' is not a valid integer value")
            std::abort();
    }
    if (actual != expected || moneypatch::MoneyAmountOutOfRange(text) != outOfRange)
        std::abort();
    return 0;
}
