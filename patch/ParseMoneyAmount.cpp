/*
 * Turns typed text into a 32-bit amount: skips leading spaces, picks decimal or hexadecimal from
 * the first characters, then accumulates digits under overflow checks. Parse reports failure as an
 * empty optional, which ParseMoneyAmount turns into EConvertError and IsMoneyAmount in turn into
 * false. DigitsOf repeats Parse's choice of prefix without computing a value, so the two switches
 * must stay in step: MoneyAmountOutOfRange relies on both to tell a wrong character from too large
 * a number.
 */
#include "ParseMoneyAmount.h"

#include "Errors.h"

#include <optional>

namespace moneypatch {
namespace {

std::optional<std::uint32_t> HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return std::nullopt;
}

std::optional<std::int32_t> ParseDecimal(std::string_view digits, bool negative) {
    if (digits.empty())
        return std::nullopt;
    std::uint32_t accumulator = 0;
    for (char c : digits) {
        // 214748364 is 2147483647 / 10 rounded down, so the next step gives at most 2147483649,
        // which still fits in 32 unsigned bits. The exact limit depends on the sign and is checked
        // after the loop.
        if (c < '0' || c > '9' || accumulator > 214748364u)
            return std::nullopt;
        accumulator = accumulator * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (negative) {
        if (accumulator > 2147483648u)
            return std::nullopt;
        // Unsigned negation, then the two's-complement reading, keeps -2147483648 defined.
        return static_cast<std::int32_t>(0u - accumulator);
    }
    if (accumulator > 2147483647u)
        return std::nullopt;
    return static_cast<std::int32_t>(accumulator);
}

std::optional<std::int32_t> ParseHexadecimal(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    std::uint32_t accumulator = 0;
    for (char c : digits) {
        auto digit = HexDigit(c);
        // Above 0x0FFFFFFF the top four bits are in use and multiplying by 16 would lose them.
        // Leading zeros cost nothing: "$00000000FF" is 255.
        if (!digit || accumulator > 0x0FFFFFFFu)
            return std::nullopt;
        accumulator = accumulator * 16 + *digit;
    }
    // Eight digits can fill all 32 bits, which are then read as signed: "$FFFFFFFF" gives -1.
    return static_cast<std::int32_t>(accumulator);
}

std::optional<std::int32_t> Parse(std::string_view text) {
    auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = text.substr(start);
    switch (rest[0]) {
    case '-':
        // ParseDecimal takes digits alone, so "-", "+-5" and "-$10" all fail.
        return ParseDecimal(rest.substr(1), true);
    case '+':
        return ParseDecimal(rest.substr(1), false);
    case '$':
    case 'x':
    case 'X':
        return ParseHexadecimal(rest.substr(1));
    case '0':
        if (rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X'))
            return ParseHexadecimal(rest.substr(2));
        // A zero without an x is an ordinary decimal digit: "010" is 10, not octal.
        break;
    }
    return ParseDecimal(rest, false);
}

// The digits behind the sign or the hexadecimal mark, and whether they are hexadecimal.
struct TDigits {
    std::string_view Digits;
    bool Hexadecimal;
};

std::optional<TDigits> DigitsOf(std::string_view text) {
    auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = text.substr(start);
    switch (rest[0]) {
    case '-':
    case '+':
        return TDigits{rest.substr(1), false};
    case '$':
    case 'x':
    case 'X':
        return TDigits{rest.substr(1), true};
    case '0':
        if (rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X'))
            return TDigits{rest.substr(2), true};
        break;
    }
    return TDigits{rest, false};
}

} // namespace

bool HexadecimalLooksDecimal(std::string_view text) {
    const auto digits = DigitsOf(text);
    if (!digits || !digits->Hexadecimal || digits->Digits.empty() ||
        digits->Digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    // "0x" is the C programmer's way, and means hexadecimal to whoever writes it.
    const std::string_view mark = text.substr(text.find_first_not_of(' '), 1);
    if (mark == "0")
        return false;
    // One digit after any zeros reads the same either way.
    const std::size_t first = digits->Digits.find_first_not_of('0');
    // "$0010" has two digits left after its zeros and counts; "$05" has one and "$00" none, so
    // they do not.
    return first != std::string_view::npos && digits->Digits.size() - first > 1;
}

bool IsMoneyAmount(std::string_view text) {
    try {
        ParseMoneyAmount(text);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

bool MoneyAmountOutOfRange(std::string_view text) {
    const auto digits = DigitsOf(text);
    if (!digits || digits->Digits.empty())
        return false;
    for (char c : digits->Digits) {
        if (digits->Hexadecimal ? !HexDigit(c) : (c < '0' || c > '9'))
            return false;
    }
    // Every digit is valid by now, so Parse can fail only on range: true for "2147483648", false
    // for "-2147483648".
    return !Parse(text);
}

std::int32_t ParseMoneyAmount(std::string_view text) {
    if (auto value = Parse(text))
        return *value;
    throw EConvertError(FormatErrorMessage(SInvalidInteger, text));
}

} // namespace moneypatch
