// The words that say how many places a pass changed, as the command and the window say them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace moneypatch {

enum class TPlacesTense { Done, Planned };

// "1 place was replaced.", "3 places were replaced."; planned, as a dry run says it, "3 places
// would be replaced.". `done` is what became of them: "replaced", "put back".
std::string PlacesLine(std::size_t count, std::string_view done,
                       TPlacesTense tense = TPlacesTense::Done);

} // namespace moneypatch
