#include "ByteBuffer.h"
#include "Errors.h"

#include <cerrno>
#include <cstring>

#include <sys/mman.h>

namespace moneypatch {
namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t size, std::size_t unit) {
    return (size + unit - 1) / unit * unit;
}

// Maps `size` bytes on a huge-page boundary and asks for huge pages: filling a large
// buffer then costs one page fault per 2 MiB instead of one per 4 KiB.
std::uint8_t* MapAligned(std::size_t size) {
    const std::size_t length = RoundUp(size, HugePage);
    void* raw = mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    auto* start = static_cast<std::uint8_t*>(raw);
    auto* aligned =
        reinterpret_cast<std::uint8_t*>(RoundUp(reinterpret_cast<std::uintptr_t>(start), HugePage));
    if (aligned != start)
        munmap(start, static_cast<std::size_t>(aligned - start));
    munmap(aligned + length, static_cast<std::size_t>(start + HugePage - aligned));
#ifdef MADV_HUGEPAGE
    madvise(aligned, length, MADV_HUGEPAGE);
#endif
    return aligned;
}

} // namespace

void ByteBlockRelease::operator()(std::uint8_t* data) const {
    munmap(data, RoundUp(Length, HugePage));
}

void TByteBuffer::Allocate(std::size_t size) {
    Data.reset();
    Length = 0;
    if (size == 0)
        return;
    std::uint8_t* data = MapAligned(size);
    if (data == nullptr)
        throw EStreamError(std::string(SMemoryStreamError), std::strerror(ENOMEM));
    Data = {data, ByteBlockRelease{size}};
    Length = size;
}

} // namespace moneypatch
