// A 64-bit fingerprint of a file's bytes, kept from the load so that a save can tell, by
// reading the file again, whether anyone rewrote it meanwhile when its times cannot tell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace moneypatch {

// Fed the bytes in order, in pieces of any size; gives the same value for the same bytes
// however they were cut.
class TContentHash {
public:
    TContentHash();
    ~TContentHash();
    TContentHash(const TContentHash&) = delete;
    TContentHash& operator=(const TContentHash&) = delete;

    void Add(std::span<const std::uint8_t> bytes);
    std::uint64_t Value() const;

private:
    struct TState;
    std::unique_ptr<TState> State;
};

std::uint64_t ContentHashOf(std::span<const std::uint8_t> bytes);

} // namespace moneypatch
