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

// The offsets a pass replaces, kept for an undo as the pass hands them over, up to
// `MaxUndoOffsets`: a save that is nothing but the amount would otherwise keep a list as large as
// itself beside it, and a GO that has the memory for the save alone must not fail for want of
// an undo. Past the bound the list is dropped, and that GO has no undo.
inline constexpr std::size_t MaxUndoOffsets = std::size_t{16} << 20; // 64 MiB of offsets

class TUndoOffsets {
public:
    explicit TUndoOffsets(std::size_t most = MaxUndoOffsets) : Most(most) {}
    TOffsetBatches Taker();
    // The list, or nothing once it went past the bound.
    std::optional<std::vector<std::uint32_t>> Take() &&;

private:
    std::size_t Most;
    std::vector<std::uint32_t> Offsets;
    bool TooMany = false;
};

// What there is to undo once `image`, patched over `amount` with the replaced `offsets`, has
// been saved to `path`: nothing when no byte changed, or when there were too many to keep.
std::optional<TPatchRecord> RecordPatch(const std::string& path, const TFileImage& image,
                                        std::int32_t amount, TUndoOffsets offsets);

// Puts back the bytes the patch found, through the same careful save as the patch's own, and
// returns how many places were put back. A save written again since the patch wrote it (the
// game saved meanwhile) is left as it is: EFCreateError, with the reason.
std::size_t UndoPatch(const TPatchRecord& record);

} // namespace moneypatch
