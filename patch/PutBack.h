// Undoing a pass: the bytes it found, put back from the offsets it replaced and the amount.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace moneypatch {

// Puts back into `bytes`, as a pass over them replacing `amount` left them, what they held
// before it. `offsets` are those the pass replaced, ascending. Each held the amount when it was
// replaced, and a byte the pass changed held, before the pass, the amount's byte at its place
// in the first replacement over it: until then nothing had changed it. So the list and the
// amount are all an undo needs to keep, however large the save.
void PutBackReplaced(std::span<std::uint8_t> bytes, std::span<const std::uint32_t> offsets,
                     std::int32_t amount);

// The same for bytes held elsewhere, `size` of them: each stretch of bytes to put back, in
// ascending order, goes to `put` with where it begins.
void PutBackReplaced(std::size_t size, std::span<const std::uint32_t> offsets, std::int32_t amount,
                     const std::function<void(std::size_t at, std::span<const std::uint8_t>)>& put);

} // namespace moneypatch
