// The money passes over a file's image: read through it a window at a time, the replacements
// kept as the image's changes.
#pragma once

#include "FileImage.h"
#include "PassOverSource.h"
#include "PatchMoney.h"

#include <cstdint>
#include <span>

namespace moneypatch {

// An image, read as the passes read a save.
class TImageSource final : public TByteSource {
public:
    explicit TImageSource(const TFileImage& image) : Image(image) {}

    std::uint64_t Size() const override { return static_cast<std::uint64_t>(Image.Size()); }
    void ReadAt(std::span<std::uint8_t> into, std::uint64_t offset) const override {
        Image.ReadAt(into, static_cast<std::int64_t>(offset));
    }

private:
    const TFileImage& Image;
};

// The narrowed pass over `image`, each match changed in it to `replacement`; the offsets also
// go to `take` when given (its false stops the pass).
TPatchReport PatchImage(TFileImage& image, std::int32_t amount,
                        std::span<const TOlderSource> olderSaves, const TOffsetTaker& take = {},
                        std::int32_t replacement = ReplacementMoney);

// PatchMoney over the whole image: whether anything was replaced.
bool PatchMoney(TFileImage& image, std::int32_t amount);

} // namespace moneypatch
