#include "ContentHash.h"

// Header-only, so the Windows build needs no library of it.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace moneypatch {

struct TContentHash::TState {
    XXH3_state_t Xxh;
};

TContentHash::TContentHash() : State(std::make_unique<TState>()) {
    XXH3_64bits_reset(&State->Xxh);
}

TContentHash::~TContentHash() = default;

void TContentHash::Add(std::span<const std::uint8_t> bytes) {
    XXH3_64bits_update(&State->Xxh, bytes.data(), bytes.size());
}

std::uint64_t TContentHash::Value() const {
    return XXH3_64bits_digest(&State->Xxh);
}

std::uint64_t ContentHashOf(std::span<const std::uint8_t> bytes) {
    return XXH3_64bits(bytes.data(), bytes.size());
}

} // namespace moneypatch
