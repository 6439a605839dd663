// When a save may trust the times of the file it loaded, and when it must read it again.
#include "LoadedFile.h"
#include "ContentHash.h"

#include <gtest/gtest.h>

#include <vector>

using namespace moneypatch;

namespace {

// The times are counted in nanoseconds, so a case that adds 1 to `Changed` or `Modified` moves
// that time by the smallest step there is.
constexpr std::int64_t Second = 1'000'000'000;

struct TCase {
    const char* What;
    // Subtracted from the start of the load, so a negative value puts the write after it: -5 s
    // stamps the file five seconds later than the load began.
    std::int64_t LastWriteBeforeLoad; // how long before the load the file was last written
    void (*Change)(TFileState&);
    TChangeVerdict Expected;
};

const TCase Cases[] = {
    {"written minutes ago, nothing changed", 300 * Second, [](TFileState&) {},
     TChangeVerdict::Unchanged},
    {"written in the second of the load", Second / 2, [](TFileState&) {},
     TChangeVerdict::ReadAgain},
    {"written 2 s before the load (FAT's tick)", 2 * Second, [](TFileState&) {},
     TChangeVerdict::ReadAgain},
    {"stamped in the future", -5 * Second, [](TFileState&) {}, TChangeVerdict::ReadAgain},
    {"mode set again", 300 * Second, [](TFileState& s) { s.Changed += Second; },
     TChangeVerdict::ReadAgain},
    {"rewritten, time put back", 300 * Second, [](TFileState& s) { s.Changed += 1; },
     TChangeVerdict::ReadAgain},
    {"written later", 300 * Second, [](TFileState& s) { s.Modified += 1; },
     TChangeVerdict::ReadAgain},
    {"a second name given", 300 * Second, [](TFileState& s) { s.Links = 2; },
     TChangeVerdict::ReadAgain},
    {"another size", 300 * Second, [](TFileState& s) { s.Size += 1; }, TChangeVerdict::OtherBytes},
    {"another file under the name", 300 * Second, [](TFileState& s) { s.Index += 1; },
     TChangeVerdict::OtherBytes},
    {"another volume", 300 * Second, [](TFileState& s) { s.Volume += 1; },
     TChangeVerdict::OtherBytes},
    {"written minutes ago, on a file system whose times prove nothing", 300 * Second,
     [](TFileState& s) { s.TimesKept = false; }, TChangeVerdict::ReadAgain},
};

// Each case starts from a file whose two times are equal and which has one name, then alters one
// thing at most, so the verdict can be put down to that alone.
TEST(CompareWithLoad, TrustsTimesOnlyWhenTheyProveSomething) {
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.What);
        const std::int64_t loadStarted = 1'800'000'000 * Second;
        TLoadedFile loaded;
        loaded.State = {
            7, 42, 1000, loadStarted - c.LastWriteBeforeLoad, loadStarted - c.LastWriteBeforeLoad,
            1};
        loaded.LoadStarted = loadStarted;
        // Changed on a copy, so that `loaded` still describes the file as it was read.
        TFileState now = loaded.State;
        c.Change(now);
        EXPECT_EQ(CompareWithLoad(loaded, now), c.Expected);
    }
}

TEST(ContentHash, SameForAnyCutAndOtherForOneBitChanged) {
    std::vector<std::uint8_t> bytes(100'000);
    // The shifted term keeps neighbouring blocks of 256 bytes from being equal: byte 0 is 0, but
    // byte 256 is 1, since 256 * 131 adds nothing to the low eight bits.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 8));
    const std::uint64_t whole = ContentHashOf(bytes);
    // The length is a multiple of neither larger cut, so a short last piece is hashed too: 4096
    // goes in 24 times and leaves 1696 bytes, 65,537 leaves 34,463.
    for (std::size_t cut : {std::size_t{1}, std::size_t{4096}, std::size_t{65'537}}) {
        TContentHash pieces;
        for (std::size_t at = 0; at < bytes.size(); at += cut)
            pieces.Add(std::span(bytes).subspan(at, std::min(cut, bytes.size() - at)));
        EXPECT_EQ(pieces.Value(), whole) << "in pieces of " << cut;
    }
    // 0x10 has a single bit set, so exactly one bit of the 100,000 bytes differs.
    bytes[54'321] ^= 0x10;
    EXPECT_NE(ContentHashOf(bytes), whole);
}

} // namespace
