// What an amount the parser refuses was probably meant to be.
#pragma once

#include <string>
#include <string_view>

namespace moneypatch {

// A short hint for an entry ParseMoneyAmount refused, in the words an error's reason takes
// (lower case, no closing full stop): "type the money the game shows", "a space after the
// number", "write it without separators: 1000", "whole numbers only", "the digit 0, not the
// letter O: 500", "the exact amount, in full" (for "5k", a rounded amount), "the number alone:
// 500". Every number a hint offers is one ParseMoneyAmount takes, and the one the player typed
// (never the number a letter k or M would make of it). Empty when the text suggests nothing,
// when the parser takes it, and for a number outside the range, which the range's own words
// tell.
std::string AmountHint(std::string_view text);

} // namespace moneypatch
