// How numbers written for people group their digits: "1,000", "1.500", "12 345", "1'000'000".
#pragma once

#include <span>
#include <string_view>

namespace moneypatch {

// What groups digits in the ways numbers are written; the no-break spaces (U+00A0, U+202F)
// and the right single quotation mark (U+2019) are what a number copied from a formatted page
// holds.
inline constexpr std::string_view DigitGroupSeparators[] = {
    ",", ".", "'", "_", " ", "\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x99",
};

// The separator `text` starts with, or nothing.
inline std::string_view DigitGroupSeparatorAtStart(std::string_view text) {
    for (std::string_view separator : DigitGroupSeparators)
        if (text.starts_with(separator))
            return separator;
    return {};
}

// The separator `text` ends with, or nothing.
inline std::string_view DigitGroupSeparatorAtEnd(std::string_view text) {
    for (std::string_view separator : DigitGroupSeparators)
        if (text.ends_with(separator))
            return separator;
    return {};
}

// Whether runs of digits, one separator between each two, are one number in groups of three:
// 1 to 3 digits, not starting with 0 ("0.500" is a fraction), then groups of exactly three.
inline bool GroupedInThrees(std::span<const std::string_view> runs) {
    if (runs.size() < 2 || runs[0].empty() || runs[0].size() > 3 || runs[0][0] == '0')
        return false;
    for (std::string_view group : runs.subspan(1))
        if (group.size() != 3)
            return false;
    return true;
}

} // namespace moneypatch
