// The checks of a place of the amount's text, each reading only so far around it: the digits
// on either side, the digit groups of a number, and the fraction after it.
#include "AmountText.h"

#include "DigitGroups.h"

#include <algorithm>
#include <array>

namespace moneypatch {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A group has at most 3 digits, so a run is followed only this far: at 4 digits it is too long
// for a group, however far it goes on.
constexpr std::size_t TooLongForAGroup = 4;

// Where the run of digits that ends at `end` starts, and where the one from `start` ends, or
// TooLongForAGroup digits away when the run is longer.
std::size_t DigitsFrom(std::string_view text, std::size_t end) {
    const std::size_t stop = end > TooLongForAGroup ? end - TooLongForAGroup : 0;
    while (end > stop && IsDigit(text[end - 1]))
        --end;
    return end;
}
std::size_t DigitsTo(std::string_view text, std::size_t start) {
    const std::size_t stop = std::min(text.size(), start + TooLongForAGroup);
    while (start < stop && IsDigit(text[start]))
        ++start;
    return start;
}

// More runs than a 64-bit number has groups are a list's numbers ("1,500,500,500,500,...").
constexpr std::size_t MostGroups = 7;

constexpr std::size_t LongestSeparator = [] {
    std::size_t longest = 0;
    for (std::string_view separator : DigitGroupSeparators)
        longest = std::max(longest, separator.size());
    return longest;
}();

// The amount's text, then each way at most MostGroups separators, each with the run of digits
// beyond it: the most the checks read.
constexpr std::size_t LongestAmountText = std::string_view("-2147483648").size();
static_assert(TextContext >=
              LongestAmountText + MostGroups * (LongestSeparator + TooLongForAGroup));

// Whether the run of digits at `start` in `text` is a group of a number whose digits
// `separator` groups in threes ("1,500", "500,000", "2 000 500"). A run too long for a group
// makes the number none, wherever it is, so the runs are followed no further.
bool GroupOfANumber(std::string_view text, std::size_t start, std::string_view separator) {
    const std::size_t width = separator.size();
    std::size_t first = start, runs = 1;
    while (first > width && text.substr(0, first).ends_with(separator) &&
           IsDigit(text[first - width - 1])) {
        const std::size_t end = first - width;
        first = DigitsFrom(text, end);
        if (end - first == TooLongForAGroup || ++runs > MostGroups)
            return false;
    }
    std::array<std::string_view, MostGroups> groups;
    std::size_t count = 0;
    for (std::size_t at = first;;) {
        if (count == MostGroups)
            return false;
        const std::size_t to = DigitsTo(text, at);
        if (to - at == TooLongForAGroup)
            return false;
        groups[count++] = text.substr(at, to - at);
        if (!text.substr(to).starts_with(separator) || to + width >= text.size() ||
            !IsDigit(text[to + width]))
            break;
        at = to + width;
    }
    return GroupedInThrees(std::span(groups).first(count));
}

} // namespace

TStanding StandsAlone(std::string_view text, std::size_t at, std::size_t size, bool negative,
                      bool endsTheSave) {
    const std::size_t start = negative ? at + 1 : at, end = at + size;
    if (at > 0 && (IsDigit(text[at - 1]) || (text[at - 1] == '-' && !negative)))
        return TStanding::No;
    if (end < text.size() && IsDigit(text[end]))
        return TStanding::No;
    for (std::string_view separator : {DigitGroupSeparatorAtEnd(text.substr(0, start)),
                                       DigitGroupSeparatorAtStart(text.substr(end))})
        if (!separator.empty() && GroupOfANumber(text, start, separator))
            return TStanding::No;
    if (at > 1 && text[at - 1] == '.' && IsDigit(text[at - 2]))
        return TStanding::No;
    if (text.substr(end).starts_with('.'))
        return ZerosOnly(text, end + 1, endsTheSave);
    return TStanding::Yes;
}

TStanding ZerosOnly(std::string_view text, std::size_t from, bool endsTheSave) {
    std::size_t after = from;
    for (; after < text.size() && IsDigit(text[after]); ++after)
        if (text[after] != '0')
            return TStanding::No;
    return after == text.size() && !endsTheSave ? TStanding::WhileZerosRunOn : TStanding::Yes;
}

} // namespace moneypatch
