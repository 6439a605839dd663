// Converts the amount as typed into the entry.
#pragma once

#include <cstdint>
#include <string_view>

namespace moneypatch {

// Accepts leading spaces, then a decimal number with an optional sign, or a hexadecimal
// number behind "$", "x", "X", "0x" or "0X". Anything else, trailing spaces included,
// raises EConvertError quoting `text` exactly as given.
std::int32_t ParseMoneyAmount(std::string_view text);

// Whether ParseMoneyAmount takes `text`.
bool IsMoneyAmount(std::string_view text);

// Whether `text` is written as ParseMoneyAmount reads an amount but stands for a number
// outside its range: decimal -2147483648 to 2147483647, hexadecimal up to FFFFFFFF.
bool MoneyAmountOutOfRange(std::string_view text);

// Whether `text` is a hexadecimal amount behind "$" or "x" whose digits would make another,
// decimal number too ("$500", "x10"): it is easily taken for the decimal one, which it is not.
bool HexadecimalLooksDecimal(std::string_view text);

} // namespace moneypatch
