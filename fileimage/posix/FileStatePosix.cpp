#include "FileStatePosix.h"

#include <ctime>

namespace moneypatch {
namespace {

constexpr std::int64_t Nanoseconds = 1'000'000'000;

std::int64_t Since1970(const timespec& time) {
    return std::int64_t{time.tv_sec} * Nanoseconds + time.tv_nsec;
}

} // namespace

TFileState StateOf(const struct stat& info) {
    TFileState state;
    state.Volume = static_cast<std::uint64_t>(info.st_dev);
    state.Index = static_cast<std::uint64_t>(info.st_ino);
    state.Size = static_cast<std::int64_t>(info.st_size);
    state.Modified = Since1970(info.st_mtim);
    state.Changed = Since1970(info.st_ctim);
    state.Links = static_cast<std::uint64_t>(info.st_nlink);
    return state;
}

std::int64_t ClockNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Since1970(now);
}

} // namespace moneypatch
