// The whole bytes of an image, and the money patch over them, for the tests.
#include "ImageBytes.h"

#include "PatchMoney.h"

#include <span>

namespace moneypatch::testing {

Bytes ImageBytes(const TFileImage& image) {
    Bytes bytes(static_cast<std::size_t>(image.Size()));
    image.ReadAt(bytes, 0);
    return bytes;
}

bool PatchImageBytes(TFileImage& image, std::int32_t amount) {
    const Bytes before = ImageBytes(image);
    Bytes after = before;
    const bool replaced = PatchMoney(after, amount);
    for (std::size_t at = 0; at < after.size();) {
        if (after[at] == before[at]) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < after.size() && after[end] != before[end])
            ++end;
        image.Change(static_cast<std::int64_t>(at), std::span(after).subspan(at, end - at));
        at = end;
    }
    return replaced;
}

} // namespace moneypatch::testing
