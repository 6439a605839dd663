// One buffer over a source, moved on a window at a time.
#include "SourceWindows.h"

#include <algorithm>

namespace moneypatch {

TSourceWindows::TSourceWindows(const TByteSource& source, std::size_t context)
    : Source(source), Size(source.Size()), Context(std::min(context, SourceWindow)),
      Buffer(static_cast<std::size_t>(std::min<std::uint64_t>(Size, SourceWindow + 2 * Context))) {
    HeldTo = std::min<std::uint64_t>(Size, SourceWindow + Context);
    Source.ReadAt(std::span(Buffer).first(static_cast<std::size_t>(HeldTo)), 0);
}

std::uint64_t TSourceWindows::To() const {
    return std::min(Size, From + SourceWindow);
}

bool TSourceWindows::Next() {
    const std::uint64_t next = To();
    if (next == Size)
        return false;
    // The window's last bytes, which the next one looks back at, and the ones read after it.
    const std::uint64_t keepFrom = next - Context;
    std::copy(Buffer.begin() + Index(keepFrom), Buffer.begin() + Index(HeldTo), Buffer.begin());
    HeldFrom = keepFrom;
    From = next;
    LastReadFrom = HeldTo;
    const auto more =
        static_cast<std::size_t>(std::min<std::uint64_t>(SourceWindow, Size - HeldTo));
    if (more != 0)
        Source.ReadAt(std::span(Buffer).subspan(Index(HeldTo), more), HeldTo);
    HeldTo += more;
    return true;
}

} // namespace moneypatch
