// The journal of a write into the original: what survives its way to the disk, and what the
// next run makes of a file left in each state a power cut can leave.
#include "Journal.h"

#include "ContentHash.h"
#include "ScriptedFile.h"

#include <gtest/gtest.h>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

// Past the 128 KiB a judge reads at a time, so that a run can cross from one read to the next.
constexpr std::size_t Size = 300 << 10;

Bytes Original() {
    Bytes bytes(Size);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

// Changes 4 bytes at `at`.
void Change(Bytes& bytes, std::size_t at) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(~bytes[at + i]);
}

// A write of `patched` over `original`, as a save plans it, and its journal.
struct TWrite {
    Bytes Before;
    Bytes After;
    TJournal Journal;
};

TWrite PlanOf(const Bytes& original, const Bytes& patched) {
    TScriptedFile file(original);
    TScriptedFile source(patched);
    TImageContent content;
    content.Source = &source;
    content.Size = static_cast<std::int64_t>(patched.size());
    TWrite write{original, patched, {}};
    const TJournalHead head{7,
                            42,
                            static_cast<std::int64_t>(original.size()),
                            content.Size,
                            ContentHashOf(original),
                            ContentHashOf(patched)};
    const TInPlacePlan plan = PlanInPlaceWrite(file, original.size(), content);
    const std::optional<TJournal> decoded = DecodeJournal(EncodeJournal(head, plan));
    EXPECT_TRUE(decoded);
    if (decoded)
        write.Journal = *decoded;
    return write;
}

// Runs a block apart, one across a block's edge, one across a read's.
TWrite ThreeRuns() {
    Bytes patched = Original();
    for (std::size_t at :
         {std::size_t{16}, std::size_t{4094}, std::size_t{9000}, std::size_t{(128 << 10) - 2}})
        Change(patched, at);
    return PlanOf(Original(), patched);
}

TFileState StateOf(const Bytes& bytes, std::uint64_t index = 42) {
    TFileState state;
    state.Volume = 7;
    state.Index = index;
    state.Size = static_cast<std::int64_t>(bytes.size());
    return state;
}

TEST(JournalOnDisk, ACutOffOrChangedJournalIsNoJournal) {
    const TWrite write = ThreeRuns();
    const TInPlacePlan& plan = write.Journal.Plan;
    ASSERT_FALSE(plan.Runs.empty());
    const Bytes whole = EncodeJournal(write.Journal, plan);
    const std::optional<TJournal> again = DecodeJournal(whole);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Plan.Runs, plan.Runs);
    EXPECT_EQ(again->Plan.OldBytes, plan.OldBytes);
    EXPECT_EQ(again->Plan.NewBytes, plan.NewBytes);
    EXPECT_EQ(again->OldHash, write.Journal.OldHash);
    // Cut off anywhere on its way to the disk, or any byte of it other than written.
    for (std::size_t size = 0; size < whole.size(); ++size)
        EXPECT_FALSE(DecodeJournal(std::span(whole).first(size))) << "cut at " << size;
    for (std::size_t at = 0; at < whole.size(); ++at) {
        Bytes changed = whole;
        changed[at] ^= 0x20;
        EXPECT_FALSE(DecodeJournal(changed)) << "byte " << at;
    }
}

// Journals whole by their checksum that no write could have made: decoded as none.
struct TMadeUpCase {
    const char* Name;
    std::function<void(TJournalHead&, TInPlacePlan&)> Change;
};

const TMadeUpCase MadeUpCases[] = {
    {"RunsOutOfOrder",
     [](TJournalHead&, TInPlacePlan& plan) { std::swap(plan.Runs[0], plan.Runs[1]); }},
    // A write that grows the file, its new size short of the run that grows it: the old
    // bytes' count is the same, only the run is out of bounds.
    {"ARunPastTheNewEnd",
     [](TJournalHead& head, TInPlacePlan& plan) {
         head.NewSize = static_cast<std::int64_t>(plan.Runs.back().End) - 1;
     }},
    {"AnEmptyRun",
     [](TJournalHead&, TInPlacePlan& plan) { plan.Runs[0].End = plan.Runs[0].First; }},
    {"FewerOldBytesThanItsRuns",
     [](TJournalHead&, TInPlacePlan& plan) { plan.OldBytes.pop_back(); }},
    {"MoreNewBytesThanItsRuns",
     [](TJournalHead&, TInPlacePlan& plan) { plan.NewBytes.push_back(0); }},
    {"ASizeNoSaveHas",
     [](TJournalHead& head, TInPlacePlan&) { head.OldSize = std::int64_t{1} << 50; }},
};

class JournalMadeUp : public ::testing::TestWithParam<TMadeUpCase> {};

TEST_P(JournalMadeUp, IsNoJournal) {
    // Runs inside the file, and one that grows it.
    Bytes longer = Original();
    for (std::size_t at : {std::size_t{16}, std::size_t{9000}})
        Change(longer, at);
    longer.resize(Size + 3000, 9);
    const TWrite write = PlanOf(Original(), longer);
    TJournalHead head = write.Journal;
    TInPlacePlan plan = write.Journal.Plan;
    ASSERT_GE(plan.Runs.size(), 2u);
    ASSERT_TRUE(DecodeJournal(EncodeJournal(head, plan)));
    GetParam().Change(head, plan);
    EXPECT_FALSE(DecodeJournal(EncodeJournal(head, plan)));
}

INSTANTIATE_TEST_SUITE_P(Journals, JournalMadeUp, ::testing::ValuesIn(MadeUpCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A file as a power cut may leave it, and what the next run must find.
struct TLeftCase {
    const char* Name;
    std::function<Bytes(const TWrite&)> Left;
    TJournalVerdict Verdict;
};

// Each run's new bytes put in from `from` to `to`, block by block as a disk keeps them.
Bytes WithNewBytes(const TWrite& write, std::size_t from, std::size_t to) {
    Bytes bytes = write.Before;
    for (std::size_t i = from; i < to; ++i)
        bytes[i] = write.After[i];
    return bytes;
}

const TLeftCase LeftCases[] = {
    {"NothingWritten", [](const TWrite& w) { return w.Before; }, TJournalVerdict::CutOff},
    {"EverythingWritten", [](const TWrite& w) { return w.After; }, TJournalVerdict::Finished},
    {"FirstBlockOnly", [](const TWrite& w) { return WithNewBytes(w, 0, 4096); },
     TJournalVerdict::CutOff},
    {"AnAmountTornAcrossABlock", [](const TWrite& w) { return WithNewBytes(w, 4096, Size); },
     TJournalVerdict::CutOff},
    {"WrittenAgainOutsideTheRuns",
     [](const TWrite& w) {
         Bytes bytes = WithNewBytes(w, 0, 4096);
         bytes[6000] ^= 1;
         return bytes;
     },
     TJournalVerdict::Changed},
    {"ARunNeitherBeforeNorAfter",
     [](const TWrite& w) {
         Bytes bytes = w.Before;
         bytes[17] =
             static_cast<std::uint8_t>(w.Before[17] + 1 == w.After[17] ? 5 : w.Before[17] + 1);
         return bytes;
     },
     TJournalVerdict::Changed},
    {"AnotherSize",
     [](const TWrite& w) {
         Bytes bytes = w.Before;
         bytes.push_back(0);
         return bytes;
     },
     TJournalVerdict::Changed},
};

void PrintTo(const TLeftCase& c, std::ostream* out) {
    *out << c.Name;
}
void PrintTo(const TMadeUpCase& c, std::ostream* out) {
    *out << c.Name;
}

class JournalLeft : public ::testing::TestWithParam<TLeftCase> {};

TEST_P(JournalLeft, IsJudgedAndAnyCutOffPutBack) {
    const TWrite write = ThreeRuns();
    TScriptedFile file(GetParam().Left(write));
    EXPECT_EQ(JudgeJournal(file, StateOf(file.Held), write.Journal), GetParam().Verdict);
    if (GetParam().Verdict != TJournalVerdict::CutOff)
        return;
    ASSERT_TRUE(PutBackPlan(file, Size, Size, write.Journal.Plan));
    EXPECT_TRUE(file.Held == write.Before) << "not put back as it was";
}

INSTANTIATE_TEST_SUITE_P(States, JournalLeft, ::testing::ValuesIn(LeftCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(JournalLeftFile, OfAnotherFileIsNotItsOwn) {
    const TWrite write = ThreeRuns();
    TScriptedFile file(write.Before);
    EXPECT_EQ(JudgeJournal(file, StateOf(file.Held, 43), write.Journal), TJournalVerdict::Changed);
    file.FailReads = true;
    EXPECT_EQ(JudgeJournal(file, StateOf(file.Held), write.Journal), TJournalVerdict::Unreadable);
}

// A write that changes the size: the file may be left at either, and goes back to the old.
TEST(JournalLeftFile, OfAWriteThatResizesIsPutBackAtEitherSize) {
    Bytes shorter = Original();
    shorter.resize(Size - 5000);
    Change(shorter, 100);
    Bytes longer = Original();
    longer.resize(Size + 3000, 9);
    Change(longer, 100);
    for (const Bytes& patched : {shorter, longer}) {
        const TWrite write = PlanOf(Original(), patched);
        // The new bytes kept and the size not yet; the size kept and the bytes not yet.
        Bytes early = write.Before;
        std::copy_n(write.After.begin() + 100, 4, early.begin() + 100);
        Bytes resized = write.After;
        std::copy_n(write.Before.begin() + 100, 4, resized.begin() + 100);
        for (const Bytes& left : {early, resized}) {
            TScriptedFile file(left);
            ASSERT_EQ(JudgeJournal(file, StateOf(left), write.Journal), TJournalVerdict::CutOff)
                << patched.size() << " left at " << left.size();
            ASSERT_TRUE(PutBackPlan(file, Size, patched.size(), write.Journal.Plan));
            EXPECT_TRUE(file.Held == write.Before) << patched.size() << " left at " << left.size();
        }
    }
    // A put-back of the shortening write, itself cut off as it grew the file again: its size
    // between the two, the old tail not yet all on disk.
    {
        const TWrite write = PlanOf(Original(), shorter);
        Bytes left = write.After;
        left.resize(Size - 2000, 0);
        std::copy_n(write.Before.begin() + static_cast<std::ptrdiff_t>(shorter.size()), 1000,
                    left.begin() + static_cast<std::ptrdiff_t>(shorter.size()));
        TScriptedFile file(left);
        ASSERT_EQ(JudgeJournal(file, StateOf(left), write.Journal), TJournalVerdict::CutOff);
        ASSERT_TRUE(PutBackPlan(file, Size, shorter.size(), write.Journal.Plan));
        EXPECT_TRUE(file.Held == write.Before) << "the put-back cut off is not put back";
    }
    // The old tail of a file left unshortened is the file's own: written again there, it is
    // not the journal's to put back.
    const TWrite write = PlanOf(Original(), shorter);
    Bytes left = write.Before;
    left[Size - 10] ^= 1;
    TScriptedFile file(left);
    EXPECT_EQ(JudgeJournal(file, StateOf(left), write.Journal), TJournalVerdict::Changed);
}

} // namespace
