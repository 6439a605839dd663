#include "ByteBuffer.h"

#include "Errors.h"
#include "SystemFile.h"

#include <windows.h>

namespace moneypatch {

void ByteBlockRelease::operator()(std::uint8_t* data) const {
    VirtualFree(data, 0, MEM_RELEASE);
}

void TByteBuffer::Allocate(std::size_t size) {
    Data.reset();
    Length = 0;
    if (size == 0)
        return;
    // Straight from the system: committed pages, no copy, no zero-filling pass of our own.
    void* data = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (data == nullptr)
        throw EStreamError(std::string(SMemoryStreamError), LastSystemReason());
    Data = {static_cast<std::uint8_t*>(data), ByteBlockRelease{size}};
    Length = size;
}

} // namespace moneypatch
