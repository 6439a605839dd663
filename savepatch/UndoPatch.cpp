#include "UndoPatch.h"

#include "Errors.h"
#include "PutBack.h"

#include <algorithm>
#include <array>

namespace moneypatch {
namespace {

// PutBackReplaced, over an image: the same bytes, put back as its changes.
void PutBackReplaced(TFileImage& image, std::span<const std::uint32_t> offsets,
                     std::int32_t amount) {
    const auto bits = static_cast<std::uint32_t>(amount);
    std::array<std::uint8_t, 4> stored{};
    const auto size = static_cast<std::size_t>(image.Size());
    std::size_t restored = 0;
    for (const std::uint32_t offset : offsets) {
        const std::size_t end = std::min<std::size_t>(std::size_t{offset} + 4, size);
        const std::size_t from = std::max<std::size_t>(offset, restored);
        for (std::size_t at = from; at < end; ++at)
            stored[at - from] = static_cast<std::uint8_t>(bits >> (8 * (at - offset)));
        if (from < end)
            image.Change(static_cast<std::int64_t>(from), std::span(stored).first(end - from));
        restored = std::max(restored, end);
    }
}

} // namespace

TOffsetBatches TUndoOffsets::Taker() {
    return [this](std::span<const std::uint32_t> batch) {
        if (TooMany)
            return;
        if (Offsets.size() + batch.size() > Most) {
            TooMany = true;
            std::vector<std::uint32_t>().swap(Offsets);
            return;
        }
        Offsets.insert(Offsets.end(), batch.begin(), batch.end());
    };
}

std::optional<std::vector<std::uint32_t>> TUndoOffsets::Take() && {
    if (TooMany)
        return std::nullopt;
    return std::move(Offsets);
}

std::optional<TPatchRecord> RecordPatch(const std::string& path, const TFileImage& image,
                                        std::int32_t amount, TUndoOffsets offsets) {
    std::optional<std::vector<std::uint32_t>> kept = std::move(offsets).Take();
    // 99999999 over 99999999 changes nothing, however many places it counts.
    if (!kept || kept->empty() || amount == ReplacementMoney || !image.Loaded())
        return std::nullopt;
    return TPatchRecord{path, *image.Loaded(), amount, std::move(*kept)};
}

std::size_t UndoPatch(const TPatchRecord& record) {
    TFileImage image;
    image.LoadFromFile(record.Path);
    // The same bytes as the patch wrote, or the patch's list would put back the wrong ones.
    const TLoadedFile& now = *image.Loaded();
    if (now.State.Size != record.Written.State.Size || now.Hash != record.Written.Hash)
        throw EFCreateError(FormatErrorMessage(SCannotUndo, record.Path),
                            "it was written again after the patch");
    PutBackReplaced(image, record.Offsets, record.Amount);
    image.SaveToFile(record.Path);
    return record.Offsets.size();
}

} // namespace moneypatch
