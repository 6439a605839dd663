// The undo of a patch: the offsets kept as a pass hands them over, and the bytes put back.
#include "UndoPatch.h"

#include "Errors.h"
#include "PutBack.h"

namespace moneypatch {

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
    if (now.State.Size != record.Written.State.Size || now.Hash != record.Written.Hash) {
        EFCreateError error(FormatErrorMessage(SCannotUndo, record.Path),
                            "it was written again after the patch");
        error.NamedFile = record.Path;
        throw error;
    }
    PutBackReplaced(static_cast<std::size_t>(image.Size()), record.Offsets, record.Amount,
                    [&](std::size_t at, std::span<const std::uint8_t> stretch) {
                        image.Change(static_cast<std::int64_t>(at), stretch);
                    });
    image.SaveToFile(record.Path);
    return record.Offsets.size();
}

} // namespace moneypatch
