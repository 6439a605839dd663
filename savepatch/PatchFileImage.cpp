// The passes over an image, changing it where they replace.
#include "PatchFileImage.h"

#include <array>

namespace moneypatch {

TPatchReport PatchImage(TFileImage& image, std::int32_t amount,
                        std::span<const TOlderSource> olderSaves, const TOffsetTaker& take,
                        std::int32_t replacement) {
    const auto value = static_cast<std::uint32_t>(replacement);
    const std::array<std::uint8_t, 4> written{
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    const TImageSource source(image);
    // A replacement changes only the bytes at and after its offset, which the pass has read
    // already: changing the image as it goes never shows the pass its own writes twice.
    return PassOverSource(
        source, amount, olderSaves,
        [&](std::span<const std::uint32_t> batch) {
            for (const std::uint32_t offset : batch)
                image.Change(offset, written);
            return !take || take(batch);
        },
        replacement);
}

bool PatchMoney(TFileImage& image, std::int32_t amount) {
    return PatchImage(image, amount, {}).ReplacedCount != 0;
}

} // namespace moneypatch
