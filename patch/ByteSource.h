// The bytes of a save as the passes read them: a window at a time, so that a pass over a save
// of any size needs only one small buffer of memory, used again and again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace moneypatch {

// How much of a save a pass reads at a time.
inline constexpr std::size_t SourceWindow = std::size_t{128} << 10;

class TByteSource {
public:
    virtual ~TByteSource() = default;

    virtual std::uint64_t Size() const = 0;
    // Fills all of `into` with the bytes from `offset`; `into` never reaches past Size(). A
    // source that cannot be read throws, and the pass stops there.
    virtual void ReadAt(std::span<std::uint8_t> into, std::uint64_t offset) const = 0;
};

// Bytes already in memory, as a source.
class TSpanSource final : public TByteSource {
public:
    explicit TSpanSource(std::span<const std::uint8_t> bytes) : Bytes(bytes) {}

    std::uint64_t Size() const override { return Bytes.size(); }
    void ReadAt(std::span<std::uint8_t> into, std::uint64_t offset) const override;

private:
    std::span<const std::uint8_t> Bytes;
};

} // namespace moneypatch
