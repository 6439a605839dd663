#include "LoadedFile.h"

#include <algorithm>

namespace moneypatch {
namespace {

// Two seconds for FAT's times, and a little more for a file system's clock that lags the
// system's by a tick.
constexpr std::int64_t TimeMargin = 2'100'000'000;

} // namespace

TChangeVerdict CompareWithLoad(const TLoadedFile& loaded, const TFileState& now) {
    const TFileState& then = loaded.State;
    if (now.Volume != then.Volume || now.Index != then.Index || now.Size != then.Size)
        return TChangeVerdict::OtherBytes;
    const bool sameMetadata =
        now.Modified == then.Modified && now.Changed == then.Changed && now.Links == then.Links;
    const std::int64_t lastChange = std::max(then.Modified, then.Changed);
    const bool clearlyBeforeLoad = lastChange < loaded.LoadStarted - TimeMargin;
    return sameMetadata && clearlyBeforeLoad && now.TimesKept ? TChangeVerdict::Unchanged
                                                              : TChangeVerdict::ReadAgain;
}

} // namespace moneypatch
