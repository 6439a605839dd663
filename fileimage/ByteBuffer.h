// A block of memory for a whole file, left uninitialised since a load fills all of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace moneypatch {

// Returns a block to the system; knows the block's length, which the system needs.
struct ByteBlockRelease {
    std::size_t Length = 0;
    void operator()(std::uint8_t* data) const;
};

class TByteBuffer {
public:
    // Replaces the contents with `size` uninitialised bytes; raises EStreamError when
    // the memory cannot be had (the old contents are then already released).
    void Allocate(std::size_t size);

    std::size_t Size() const { return Length; }
    std::span<std::uint8_t> Bytes() { return {Data.get(), Length}; }
    std::span<const std::uint8_t> Bytes() const { return {Data.get(), Length}; }

private:
    std::unique_ptr<std::uint8_t[], ByteBlockRelease> Data;
    std::size_t Length = 0;
};

} // namespace moneypatch
