#include "PatchMoney.h"

#include "FileImage.h"

#include <array>
#include <cstring>

namespace moneypatch {
namespace {

std::array<std::uint8_t, 4> LittleEndian(std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

} // namespace

bool PatchMoney(std::span<std::uint8_t> bytes, std::int32_t amount) {
    const auto pattern = LittleEndian(amount);
    const auto replacement = LittleEndian(ReplacementMoney);
    bool found = false;
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (std::memcmp(bytes.data() + i, pattern.data(), 4) == 0) {
            std::memcpy(bytes.data() + i, replacement.data(), 4);
            found = true;
        }
    }
    return found;
}

bool PatchMoney(TFileImage& image, std::int32_t amount) {
    return PatchMoney(image.Bytes(), amount);
}

} // namespace moneypatch
