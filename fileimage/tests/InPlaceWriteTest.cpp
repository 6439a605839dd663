// Writing into the original, over a file whose reads, writes and syncs can be made to fail:
// which runs are written, and what a failure leaves and tells.
#include "WriteIntoOriginal.h"

#include "ContentHash.h"
#include "Errors.h"
#include "ScriptedFile.h"
#include "TempFolder.h"

#include <functional>
#include <gtest/gtest.h>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

// New content to write: `bytes`, read from a file of their own.
class THeldContent {
public:
    explicit THeldContent(const Bytes& bytes) : File(bytes) {
        Content.Source = &File;
        Content.Size = static_cast<std::int64_t>(bytes.size());
    }
    THeldContent(const THeldContent&) = delete;
    THeldContent& operator=(const THeldContent&) = delete;

    operator const TImageContent&() const { return Content; }

private:
    TScriptedFile File;
    TImageContent Content;
};

Bytes Changed(Bytes bytes, std::initializer_list<std::size_t> at) {
    for (std::size_t i : at)
        bytes[i] ^= 0x5A;
    return bytes;
}

Bytes Resized(Bytes bytes, std::size_t size) {
    bytes.resize(size, 0x77);
    return bytes;
}

struct TPlanCase {
    const char* Name;
    Bytes File;
    Bytes Image;
    std::vector<TRun> Runs;
};

const Bytes Small = PatternBytes(20000);
const Bytes Large = PatternBytes(3 * MiB, 3);

void PrintTo(const TPlanCase& c, std::ostream* os) {
    *os << c.Name;
}

class InPlacePlan : public ::testing::TestWithParam<TPlanCase> {};

// Only what differs is written, and the file ends up holding exactly the image.
TEST_P(InPlacePlan, WritesOnlyTheChangedRuns) {
    const TPlanCase& c = GetParam();
    TScriptedFile file(c.File);
    const std::uint64_t loaded = ContentHashOf(c.File);
    const TInPlacePlan plan = PlanInPlaceWrite(file, c.File.size(), THeldContent(c.Image), loaded);
    EXPECT_EQ(plan.Runs, c.Runs);
    EXPECT_TRUE(plan.Restorable);
    EXPECT_TRUE(plan.AsExpected);
    EXPECT_TRUE(WriteIntoOriginal(file, c.File.size(), THeldContent(c.Image), loaded));
    EXPECT_EQ(file.Held, c.Image);
    EXPECT_EQ(file.Written, c.Runs);
}

// Another program's bytes where the image changes nothing: whatever the times said, none of
// them is overwritten, and nothing is written at all.
TEST_P(InPlacePlan, RefusesAFileThatIsNotTheOneLoaded) {
    const TPlanCase& c = GetParam();
    if (c.File.empty())
        GTEST_SKIP() << "an empty file holds nothing of anyone's";
    Bytes other = c.File;
    other[other.size() - 1] ^= 0x01; // the last byte: in the tail, where the image is shorter
    TScriptedFile file(other);
    EXPECT_FALSE(
        WriteIntoOriginal(file, other.size(), THeldContent(c.Image), ContentHashOf(c.File)));
    EXPECT_EQ(file.Held, other);
    EXPECT_EQ(file.Writes, 0);
}

// The loaded bytes, then more another program added since the size was read; or a file that
// cannot be read back at all: neither can pass for the file loaded.
TEST(InPlaceCheck, AFileThatGrewOrCannotBeReadIsRefused) {
    Bytes grown = Small;
    grown.push_back(1);
    TScriptedFile longer(grown);
    EXPECT_FALSE(WriteIntoOriginal(longer, Small.size(), THeldContent(Changed(Small, {5})),
                                   ContentHashOf(Small)));
    EXPECT_EQ(longer.Held, grown);

    TScriptedFile unreadable(Small);
    unreadable.FailReads = true;
    EXPECT_FALSE(WriteIntoOriginal(unreadable, Small.size(), THeldContent(Changed(Small, {5})),
                                   ContentHashOf(Small)));
    EXPECT_EQ(unreadable.Writes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, InPlacePlan,
    ::testing::Values(
        TPlanCase{"NothingDiffers", Small, Small, {}}, TPlanCase{"Empty", {}, {}, {}},
        TPlanCase{"TheFirstByte", Small, Changed(Small, {0}), {{0, 1}}},
        TPlanCase{"TheLastByte", Small, Changed(Small, {19999}), {{19999, 20000}}},
        TPlanCase{"AFourByteAmount", Small, Changed(Small, {100, 101, 103}), {{100, 104}}},
        TPlanCase{"LessThanAPageApartJoined", Small, Changed(Small, {10, 4000}), {{10, 4001}}},
        TPlanCase{"APageOfSameBytesBetweenJoined", Small, Changed(Small, {10, 4107}), {{10, 4108}}},
        TPlanCase{"MoreThanAPageOfSameBytesBetweenSeparate",
                  Small,
                  Changed(Small, {10, 4108}),
                  {{10, 11}, {4108, 4109}}},
        TPlanCase{"MoreThanAPageApartSeparate",
                  Small,
                  Changed(Small, {10, 5000}),
                  {{10, 11}, {5000, 5001}}},
        TPlanCase{"LongerImage", Small, Resized(Small, 20010), {{20000, 20010}}},
        TPlanCase{"ShorterImage", Small, Resized(Small, 15000), {}},
        TPlanCase{"ShorterWithAChange", Small, Changed(Resized(Small, 15000), {7}), {{7, 8}}},
        TPlanCase{
            "AcrossTheComparedChunk", Large, Changed(Large, {MiB - 1, MiB}), {{MiB - 1, MiB + 1}}},
        TPlanCase{"FarApartInALargeFile",
                  Large,
                  Changed(Large, {1000, 500000, 3 * MiB - 1}),
                  {{1000, 1001}, {500000, 500001}, {3 * MiB - 1, 3 * MiB}}}),
    [](const ::testing::TestParamInfo<TPlanCase>& info) { return std::string(info.param.Name); });

// A file written through its own image's changed runs: only the bytes that differ are written,
// runs less than a page apart in one write, and put back on a failure.
// Bytes of the file put back as a change, each byte XORed with `Mask` (0: its own value).
struct TChange {
    std::size_t At;
    std::size_t Size;
    std::uint8_t Mask;
};

struct TRunsCase {
    const char* Name;
    std::vector<TChange> Changes;
    std::vector<TRun> Written;
};

void PrintTo(const TRunsCase& c, std::ostream* os) {
    *os << c.Name;
}

class InPlaceRuns : public ::testing::TestWithParam<TRunsCase> {};

TEST_P(InPlaceRuns, WritesOnlyTheBytesTheRunsChange) {
    const TRunsCase& c = GetParam();
    TScriptedFile file(Small);
    TChangedRuns changes;
    Bytes expected = Small;
    for (const TChange& change : c.Changes) {
        for (std::size_t i = change.At; i < change.At + change.Size; ++i)
            expected[i] ^= change.Mask;
        changes.Put(static_cast<std::int64_t>(change.At),
                    std::span(expected).subspan(change.At, change.Size));
    }
    TImageContent content;
    content.Source = &file;
    content.Size = static_cast<std::int64_t>(Small.size());
    content.Changes = &changes;
    const TInPlacePlan plan = PlanRunsWrite(file, content);
    EXPECT_TRUE(plan.Restorable);
    EXPECT_EQ(plan.Runs, c.Written);
    EXPECT_TRUE(WritePlan(file, Small.size(), content, plan));
    EXPECT_EQ(file.Held, expected);
    EXPECT_EQ(file.Written, c.Written);
}

// The same over a failing write: the old bytes are put back.
TEST(InPlaceRunsFailure, AFailedWriteIsUndone) {
    TScriptedFile file(Small);
    TChangedRuns changes;
    changes.Put(10, Bytes{0xFF, 0xE0, 0xF5, 0x05});
    changes.Put(9000, Bytes{0xFF, 0xE0, 0xF5, 0x05});
    TImageContent content;
    content.Source = &file;
    content.Size = static_cast<std::int64_t>(Small.size());
    content.Changes = &changes;
    const TInPlacePlan plan = PlanRunsWrite(file, content);
    file.WriteFails = [](int n) { return n == 2; };
    EXPECT_THROW(WritePlan(file, Small.size(), content, plan), EWriteError);
    EXPECT_EQ(file.Held, Small);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, InPlaceRuns,
    ::testing::Values(
        TRunsCase{"None", {}, {}}, TRunsCase{"OneAmount", {{100, 4, 0x5A}}, {{100, 104}}},
        TRunsCase{"ARunOfTheSameBytes", {{100, 4, 0}}, {}},
        TRunsCase{"PartlyTheSame", {{100, 1, 0}, {101, 1, 1}, {102, 2, 0}}, {{101, 102}}},
        TRunsCase{"LessThanAPageApartJoined", {{10, 1, 0x5A}, {4000, 1, 0x5A}}, {{10, 4001}}},
        TRunsCase{"MoreThanAPageApart", {{10, 1, 0x5A}, {5000, 1, 0x5A}}, {{10, 11}, {5000, 5001}}},
        TRunsCase{"TheLastByte", {{19999, 1, 0x5A}}, {{19999, 20000}}}),
    [](const ::testing::TestParamInfo<TRunsCase>& info) { return std::string(info.param.Name); });

struct TFailureCase {
    const char* Name;
    void (*Break)(TScriptedFile&);
    bool PartlyWritten; // else the file holds its old bytes, whole
};

void PrintTo(const TFailureCase& c, std::ostream* os) {
    *os << c.Name;
}

class InPlaceFailure : public ::testing::TestWithParam<std::tuple<TFailureCase, std::size_t>> {};

// A failure is undone where it can be, and told as partly written where it cannot; for an
// image shorter than the file, as long, and longer.
TEST_P(InPlaceFailure, IsUndoneOrToldAsPartlyWritten) {
    const auto& [c, size] = GetParam();
    const Bytes original = Small;
    const Bytes image = Resized(Changed(original, {10, 9000, 15000}), size);
    TScriptedFile file(original);
    c.Break(file);
    try {
        WriteIntoOriginal(file, original.size(), THeldContent(image));
        FAIL() << "nothing raised";
    } catch (const EWriteError& error) {
        EXPECT_EQ(error.Message, "Stream write error");
        EXPECT_EQ(error.SavePartlyWritten, c.PartlyWritten);
    }
    if (!c.PartlyWritten) {
        EXPECT_EQ(file.Held, original);
    }
}

bool Always(int) {
    return true;
}

// Nothing differs, so nothing is written: a sync that fails then fails over the old bytes.
TEST(InPlaceFailureOfNothing, ASyncThatFailsWithNothingWrittenLeavesTheSaveUnchanged) {
    TScriptedFile file(Small);
    file.SyncFails = Always;
    try {
        WriteIntoOriginal(file, Small.size(), THeldContent(Small));
        FAIL() << "nothing raised";
    } catch (const EWriteError& error) {
        EXPECT_FALSE(error.SavePartlyWritten);
    }
    EXPECT_EQ(file.Writes, 0);
}

const TFailureCase Failures[] = {
    {"AWriteFailsOnce", [](TScriptedFile& f) { f.WriteFails = [](int n) { return n == 2; }; },
     false},
    {"TheSyncFailsOnce", [](TScriptedFile& f) { f.SyncFails = [](int n) { return n == 1; }; },
     false},
    {"TheSyncAndTheUndosSyncFail", [](TScriptedFile& f) { f.SyncFails = Always; }, true},
    {"TheSyncFailsAndPuttingTheOldBytesBackToo",
     [](TScriptedFile& f) {
         f.SyncFails = [](int n) { return n == 1; };
         f.WriteFails = [](int n) { return n > 3; };
     },
     true},
    {"EveryWriteFromTheSecondFails",
     [](TScriptedFile& f) { f.WriteFails = [](int n) { return n >= 2; }; }, true},
    // Its old bytes could not be kept, so nothing written can be taken back.
    {"AnUnreadableFilesSyncFailsOnce",
     [](TScriptedFile& f) {
         f.FailReads = true;
         f.SyncFails = [](int n) { return n == 1; };
     },
     true},
};

// Only where the size changes.
const TFailureCase ResizeFailures[] = {
    {"TheResizeFailsOnce", [](TScriptedFile& f) { f.ResizeFails = [](int n) { return n == 1; }; },
     false},
    {"TheResizeAndTheUndosResizeFail", [](TScriptedFile& f) { f.ResizeFails = Always; }, true},
};

std::string
FailureName(const ::testing::TestParamInfo<std::tuple<TFailureCase, std::size_t>>& info) {
    const std::size_t size = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).Name) + (size < Small.size()   ? "_Shorter"
                                                        : size > Small.size() ? "_Longer"
                                                                              : "_SameSize");
}

INSTANTIATE_TEST_SUITE_P(Failures, InPlaceFailure,
                         ::testing::Combine(::testing::ValuesIn(Failures),
                                            ::testing::Values(std::size_t{16000},
                                                              std::size_t{20000},
                                                              std::size_t{24000})),
                         FailureName);

INSTANTIATE_TEST_SUITE_P(ResizeFailures, InPlaceFailure,
                         ::testing::Combine(::testing::ValuesIn(ResizeFailures),
                                            ::testing::Values(std::size_t{16000},
                                                              std::size_t{24000})),
                         FailureName);

} // namespace
