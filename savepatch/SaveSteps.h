// What GO does to a save, apart from the window: the load, the pass (narrowed by an older
// copy or not), the save, and what there is to undo afterwards.
#pragma once

#include "FileImage.h"
#include "UndoPatch.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// A copy of the save from when the money was different, and the amount it held then.
struct TOlderCopy {
    std::string Path;
    std::int32_t Amount = 0;
};

struct TSaveOutcome {
    std::size_t Replaced = 0;
    // Whether the save held the amount at all, the older copy aside.
    bool AmountPresent = false;
    // Whether the save's bytes changed: not when nothing was found, nor for 99999999 over itself.
    bool Changed = false;
    // What there is to undo: nothing when no byte changed or the places were too many to keep.
    std::optional<moneypatch::TPatchRecord> Undo;
    // When the amount is nowhere: why it may not be there, from what the save shows.
    std::string WhyNotPresent;
};

// Loads the save at `path` into `image`; a failure says why.
void LoadSave(moneypatch::TFileImage& image, const std::string& path);

// Replaces the amount in `image`, loaded from `path`, where `older` (when given) held its own
// amount too, and saves it back; a failure says why and what became of the save.
TSaveOutcome PatchSave(const std::string& path, moneypatch::TFileImage& image, std::int32_t amount,
                       const std::optional<TOlderCopy>& older);
