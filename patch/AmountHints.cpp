// What an entry the amount's parser refused was probably meant to be.
#include "AmountHints.h"

#include "DigitGroups.h"
#include "Errors.h"
#include "ParseMoneyAmount.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

namespace moneypatch {
namespace {

using namespace std::string_view_literals;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Letters, and in UTF-8 every byte of a character past ASCII ("€", "ü").
bool IsWordCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           static_cast<unsigned char>(c) >= 0x80;
}

// An entry made of a sign, runs of digits and a separator between each two of them.
struct TDigitRuns {
    std::string_view Sign;
    std::vector<std::string_view> Runs;
    std::vector<std::string_view> Separators; // one fewer than Runs
};

std::string_view TakeDigits(std::string_view& rest) {
    std::size_t size = 0;
    while (size < rest.size() && IsDigit(rest[size]))
        ++size;
    const std::string_view digits = rest.substr(0, size);
    rest.remove_prefix(size);
    return digits;
}

std::optional<TDigitRuns> SplitDigitRuns(std::string_view entry) {
    TDigitRuns split;
    if (!entry.empty() && (entry[0] == '-' || entry[0] == '+')) {
        split.Sign = entry.substr(0, 1);
        entry.remove_prefix(1);
    }
    for (;;) {
        const std::string_view digits = TakeDigits(entry);
        if (digits.empty())
            return std::nullopt;
        split.Runs.push_back(digits);
        if (entry.empty())
            return split;
        const std::string_view separator = DigitGroupSeparatorAtStart(entry);
        if (separator.empty())
            return std::nullopt;
        split.Separators.push_back(separator);
        entry.remove_prefix(separator.size());
    }
}

// Whether runs [0, count) are one number in groups of three, one separator throughout.
bool RunsGroupedInThrees(const TDigitRuns& split, std::size_t count) {
    for (std::size_t k = 1; k < count; ++k)
        if (split.Separators[k - 1] != split.Separators[0])
            return false;
    return GroupedInThrees(std::span(split.Runs).first(count));
}

// Whether the last separator is a decimal point or comma after a whole number: plain digits,
// or digits grouped with another separator ("1,000.50", "1.000,5").
bool HasFraction(const TDigitRuns& split) {
    const std::size_t last = split.Runs.size() - 1;
    if (last == 0 || (split.Separators[last - 1] != "." && split.Separators[last - 1] != ","))
        return false;
    return last == 1 ||
           (RunsGroupedInThrees(split, last) && split.Separators[0] != split.Separators[last - 1]);
}

// The hint for a number in digits with separators in it, if the entry is one.
std::optional<std::string> SeparatorsHint(std::string_view entry) {
    const auto split = SplitDigitRuns(entry);
    if (!split || split->Runs.size() < 2)
        return std::nullopt;
    if (RunsGroupedInThrees(*split, split->Runs.size())) {
        std::string joined(split->Sign);
        for (std::string_view run : split->Runs)
            joined += run;
        // A number too large for an amount is told by the range, not by a hint.
        return IsMoneyAmount(joined) ? "write it without separators: " + joined : std::string();
    }
    if (HasFraction(*split))
        return "whole numbers only";
    return std::nullopt;
}

// Zeros typed as the letter O ("5OO"), which sits beside the zero on the keyboard.
std::optional<std::string> LetterOHint(std::string_view entry) {
    if (entry.find_first_of("Oo") == std::string_view::npos ||
        entry.find_first_of("0123456789") == std::string_view::npos)
        return std::nullopt;
    std::string zeros(entry);
    std::replace(zeros.begin(), zeros.end(), 'O', '0');
    std::replace(zeros.begin(), zeros.end(), 'o', '0');
    if (!IsMoneyAmount(zeros))
        return std::nullopt;
    // Behind a hexadecimal mark the zeros make a hexadecimal amount ("$500" is 1280), not the
    // number the player read.
    const std::size_t digits = zeros[0] == '-' || zeros[0] == '+' ? 1 : 0;
    if (zeros.find_first_not_of("0123456789", digits) != std::string::npos)
        return std::string();
    return "the digit 0, not the letter O: " + zeros;
}

// Whether a thousand, a million or a billion stands as a letter right after digits that end
// at `at`, or one space after them ("5k", "1.5M", "500 k gold"); a word that starts with one of
// those letters ("500 kr") is no such letter.
bool MultiplierAt(std::string_view entry, std::size_t at) {
    if (at < entry.size() && entry[at] == ' ')
        ++at;
    return at < entry.size() && "kKmMbB"sv.find(entry[at]) != std::string_view::npos &&
           (at + 1 == entry.size() || !IsWordCharacter(entry[at + 1]));
}

// A number with a thousand, a million or a billion as a letter, the way games round the money
// they show: the number it makes ("5k", 5000) may be another amount, a price at that, so none
// is offered.
std::optional<std::string> MultiplierHint(std::string_view entry) {
    for (std::size_t at = 0; at < entry.size();) {
        if (!IsDigit(entry[at])) {
            ++at;
            continue;
        }
        // Digits behind "$" or "x" are hexadecimal, where B is a digit.
        if (at > 0 && (entry[at - 1] == '$' || entry[at - 1] == 'x' || entry[at - 1] == 'X'))
            return std::nullopt;
        while (at < entry.size() && IsDigit(entry[at]))
            ++at;
        if (MultiplierAt(entry, at))
            return "the exact amount, in full";
    }
    return std::nullopt;
}

// A file's name or path given where the amount goes ("save2.dat", "/games/1/save"): its
// digits are no amount.
bool LooksLikeAFile(std::string_view entry) {
    if (entry.find_first_of("/\\") != std::string_view::npos)
        return true;
    const std::size_t dot = entry.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == entry.size() || entry.size() - dot > 5 ||
        !IsWordCharacter(entry[dot + 1]))
        return false;
    for (char c : entry.substr(dot + 1))
        if (!IsWordCharacter(c) && !IsDigit(c))
            return false;
    return true;
}

// The hint for a number among words ("500 gold", "gold: 500", "500g"), if the entry is one
// with no thousand, million or billion as a letter in it, which MultiplierHint tells.
std::optional<std::string> WordsHint(std::string_view entry) {
    bool words = false;
    for (char c : entry)
        words = words || IsWordCharacter(c);
    if (!words)
        return std::nullopt;
    std::optional<std::string> number;
    // Which number is meant is unclear with more than one, or with a letter O right after the
    // digits ("5OO gold").
    bool unclear = false;
    for (std::size_t at = 0; at < entry.size();) {
        if (!IsDigit(entry[at])) {
            ++at;
            continue;
        }
        // Digits behind "$" or "x" are a hexadecimal amount gone wrong, not a number in words.
        if (at > 0 && (entry[at - 1] == '$' || entry[at - 1] == 'x' || entry[at - 1] == 'X'))
            return std::nullopt;
        std::size_t start = at;
        // A sign belongs to the number unless it joins two words ("level-5").
        if (start > 0 && (entry[start - 1] == '-' || entry[start - 1] == '+') &&
            (start == 1 || !IsWordCharacter(entry[start - 2])))
            --start;
        while (at < entry.size() && IsDigit(entry[at]))
            ++at;
        unclear = unclear || number.has_value() ||
                  (at < entry.size() && (entry[at] == 'O' || entry[at] == 'o'));
        number = std::string(entry.substr(start, at - start));
    }
    if (!number)
        return std::nullopt;
    if (unclear || !IsMoneyAmount(*number))
        return "the number alone";
    return "the number alone: " + *number;
}

} // namespace

std::string AmountHint(std::string_view text) {
    if (IsMoneyAmount(text))
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    if (last == std::string_view::npos)
        return "type the money the game shows";
    const std::string_view trimmed = text.substr(0, last + 1);
    if (trimmed.size() < text.size() && IsMoneyAmount(trimmed))
        return text[last + 1] == '\t' ? "a tab after the number" : "a space after the number";

    // The parser skips spaces before the number, and any after it are told above.
    const std::string_view entry = trimmed.substr(trimmed.find_first_not_of(' '));
    // Each kind of mistake's hint, if the entry is of that kind; an empty one says it is, with
    // nothing to add (a number out of range, a hexadecimal one with a letter O).
    if (auto hint = SeparatorsHint(entry))
        return *hint;
    if (auto hint = LetterOHint(entry))
        return *hint;
    if (LooksLikeAFile(entry))
        return {};
    if (auto hint = MultiplierHint(entry))
        return *hint;
    if (auto hint = WordsHint(entry))
        return *hint;
    return {};
}

} // namespace moneypatch
