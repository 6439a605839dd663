// What GO does to a save, apart from the window.
#include "SaveSteps.h"

#include "AbsentAmount.h"
#include "Errors.h"
#include "ExplainFailures.h"
#include "PatchFileImage.h"

#include <vector>

using namespace moneypatch;

void LoadSave(TFileImage& image, const std::string& path) {
    ExplainFailures(TFileStep::Load, path, {}, [&] { image.LoadFromFile(path); });
}

namespace {

void LoadOlderCopy(TFileImage& image, const std::string& path) {
    try {
        LoadSave(image, path);
    } catch (Exception& error) {
        const std::string role = "the older copy of the save";
        error.Reason = error.Reason.empty() ? role : error.Reason + "; " + role;
        throw;
    }
}

} // namespace

TSaveOutcome PatchSave(const std::string& path, TFileImage& image, std::int32_t amount,
                       const std::optional<TOlderCopy>& older) {
    TFileImage olderImage;
    std::optional<TImageSource> olderSource;
    std::vector<TOlderSource> olderSaves;
    if (older) {
        LoadOlderCopy(olderImage, older->Path);
        olderSource.emplace(olderImage);
        olderSaves.push_back({&*olderSource, older->Amount});
    }
    // The pass PatchMoney makes, with the places kept for an undo, up to a bound.
    TUndoOffsets offsets;
    const TOffsetBatches keep = offsets.Taker();
    const TPatchReport report =
        PatchImage(image, amount, olderSaves, [&](std::span<const std::uint32_t> batch) {
            keep(batch);
            return true;
        });
    ExplainFailures(TFileStep::Save, path, {}, [&] { image.SaveToFile(path); });

    TSaveOutcome outcome;
    outcome.Replaced = report.ReplacedCount;
    outcome.AmountPresent = report.AmountPresent;
    outcome.Changed = report.ReplacedCount != 0 && amount != ReplacementMoney;
    outcome.Undo = RecordPatch(path, image, amount, std::move(offsets));
    // Nothing was replaced, so the image still holds the save's own bytes.
    if (!report.AmountPresent)
        outcome.WhyNotPresent = WhyNotPresent(TImageSource(image), amount);
    return outcome;
}
