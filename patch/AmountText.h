// Whether a place of the amount's text in a save is a number of its own, told from the bytes
// around it, of which a save read a window at a time holds only a few on each side.
#pragma once

#include <cstddef>
#include <string_view>

namespace moneypatch {

// How far the checks below read on each side of a place's start: the longest amount's text
// ("-2147483648"), a character or two around it, and the digit groups of a number it may be
// part of, at most 7 of 3 digits each way.
inline constexpr std::size_t TextContext = 64;

enum class TStanding {
    No,
    Yes,
    // A fraction of zeros follows, and its zeros run on to the end of the bytes held: the
    // place stands alone unless a digit other than 0 comes before they end.
    WhileZerosRunOn,
};

// Whether the `size` bytes at `at` in `text`, the amount's text (with a minus sign when
// `negative`), are the whole of a number: no digits around it, no minus sign before a positive
// amount (that is the negative one), not a group of a number written with its digits grouped
// ("1,500", "500,000"; a separator between numbers that cannot be groups, as in "[20,500,3]",
// is a list's), not the fraction of another number ("3.500"), and no fraction other than zeros
// after it ("500.00" is still 500; "500.25" is not).
// `text` is part of a save: it starts where the save does or at least TextContext bytes before
// `at`, and ends where the save does (`endsTheSave`) or at least TextContext bytes after `at`.
TStanding StandsAlone(std::string_view text, std::size_t at, std::size_t size, bool negative,
                      bool endsTheSave);

// Whether the run of digits from `from` in `text` is zeros only, as far as `text` tells: No at
// a digit other than 0, Yes where the run ends, WhileZerosRunOn when `text` ends first and
// does not end the save. Settles a place that StandsAlone left open, once more of the save is
// held.
TStanding ZerosOnly(std::string_view text, std::size_t from, bool endsTheSave);

} // namespace moneypatch
