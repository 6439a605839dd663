// Replaces every stored copy of an amount with the maximum the patch grants.
#pragma once

#include <cstdint>
#include <span>

namespace moneypatch {

class TFileImage;

// 99999999: written as FF E0 F5 05 over every match.
inline constexpr std::int32_t ReplacementMoney = 99999999;

// Tries every byte offset from the start, in order, on the bytes as they stand after the
// replacements already made: a replacement can hide an overlapping match or complete a
// new one. Returns whether anything was replaced.
bool PatchMoney(std::span<std::uint8_t> bytes, std::int32_t amount);
bool PatchMoney(TFileImage& image, std::int32_t amount);

} // namespace moneypatch
