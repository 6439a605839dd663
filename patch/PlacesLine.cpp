#include "PlacesLine.h"

namespace moneypatch {

std::string PlacesLine(std::size_t count, std::string_view done, TPlacesTense tense) {
    const bool one = count == 1;
    const std::string_view verb =
        tense == TPlacesTense::Planned ? " would be " : (one ? " was " : " were ");
    return std::to_string(count) + (one ? " place" : " places") + std::string(verb) +
           std::string(done) + ".";
}

} // namespace moneypatch
