// A patch kept so that it can be undone: no file and no setting, only what the patch changed.
#pragma once

#include "FileImage.h"
#include "PatchMoney.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moneypatch {

inline constexpr std::string_view SCannotUndo = "Cannot undo the last patch of %s";

// The save a patch wrote, as it left it, and where it replaced which amount.
struct TPatchRecord {
    std::string Path;
    TLoadedFile Written;
    std::int32_t Amount = 0;
    std::vector<std::uint32_t> Offsets;
};

// What there is to undo once `image`, patched by `report` over `amount`, has been saved to
// `path`: nothing when no byte changed.
std::optional<TPatchRecord> RecordPatch(const std::string& path, const TFileImage& image,
                                        std::int32_t amount, TPatchReport report);

// Puts back the bytes the patch found, through the same careful save as the patch's own, and
// returns how many places were put back. A save written again since the patch wrote it (the
// game saved meanwhile) is left as it is: EFCreateError, with the reason.
std::size_t UndoPatch(const TPatchRecord& record);

} // namespace moneypatch
