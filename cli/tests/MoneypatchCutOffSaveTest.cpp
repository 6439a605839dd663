// A save an earlier run's write into it left cut off, as a power cut leaves it: the next run,
// a dry run too, puts it back first, says so, and leaves what it cannot vouch for alone.
#include "CutOffSave.h"
#include "MoneypatchProcess.h"

#include <filesystem>
#include <fstream>

using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

const std::string PutBack =
    "An earlier save of this file was cut off; it was put back as it was before.";

// 500 in three places: two blocks apart, and one across a block's edge.
Bytes Original() {
    Bytes bytes = PatternBytes(24000, 5);
    for (std::size_t at : {std::size_t{16}, std::size_t{4094}, std::size_t{20000}}) {
        const Bytes amount{0xF4, 0x01, 0, 0};
        std::copy(amount.begin(), amount.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return bytes;
}

Bytes Patched() {
    Bytes bytes = Original();
    for (std::size_t at : {std::size_t{16}, std::size_t{4094}, std::size_t{20000}}) {
        const Bytes amount{0xFF, 0xE0, 0xF5, 0x05};
        std::copy(amount.begin(), amount.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return bytes;
}

class MoneypatchCutOffSave : public MoneypatchCommand {};

TEST_F(MoneypatchCutOffSave, IsPutBackByTheNextDryRunBeforeItReads) {
    const std::string path = Folder.File("slot1.sav");
    WriteBytes(path, Original());
    // The first block written, the amount across its edge torn.
    CutOffSave(path, Patched(), 4096);
    ASSERT_TRUE(fs::exists(JournalBeside(path)));

    const TOutcome outcome = Run({"-n", "500", path});
    EXPECT_EQ(outcome.Err, "moneypatch: " + path + ": " + PutBack + "\n");
    EXPECT_EQ(outcome.ExitCode, 0) << "the dry run finds the amount in the save put back";
    EXPECT_TRUE(ReadBytes(path) == Original());
    EXPECT_FALSE(fs::exists(JournalBeside(path)));
    // Once put back, nothing more is said.
    EXPECT_EQ(Run({"-n", "500", path}).Err, "");
}

TEST_F(MoneypatchCutOffSave, WrittenAgainSinceIsLeftAndTheJournalKept) {
    const std::string path = Folder.File("slot1.sav");
    WriteBytes(path, Original());
    CutOffSave(path, Patched(), 4096);
    // The game saved over it meanwhile.
    Bytes again = ReadBytes(path);
    again[10000] ^= 1;
    WriteBytes(path, again);

    const TOutcome outcome = Run({"-n", "500", path});
    EXPECT_NE(outcome.Err.find("An earlier save of " + path +
                               " was cut off, and it was not put back: the file was written "
                               "again since; what it needs is kept in "),
              std::string::npos)
        << outcome.Err;
    EXPECT_NE(outcome.Err.find("slot1.sav.moneypatch-journal"), std::string::npos) << outcome.Err;
    EXPECT_TRUE(ReadBytes(path) == again);
    EXPECT_TRUE(fs::exists(JournalBeside(path)));
}

// A cut-off save that cannot be put back now (it is read-only) is not read, let alone saved
// over: that could only make the damage lasting.
TEST_F(MoneypatchCutOffSave, OneThatCannotBePutBackStopsTheRun) {
    const std::string path = Folder.File("slot1.sav");
    WriteBytes(path, Original());
    CutOffSave(path, Patched(), 4096);
    const Bytes torn = ReadBytes(path);
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const TOutcome outcome = Run({"-n", "500", path});
    EXPECT_EQ(outcome.ExitCode, 2);
    EXPECT_NE(outcome.Err.find("An earlier save of " + path +
                               " was cut off, and it was not put back: the file is read-only"),
              std::string::npos)
        << outcome.Err;
    EXPECT_EQ(outcome.Out, "");
    EXPECT_TRUE(ReadBytes(path) == torn);
    EXPECT_TRUE(fs::exists(JournalBeside(path)));
}

TEST_F(MoneypatchCutOffSave, AJournalNotWholeOrAWriteFinishedGoesQuietly) {
    struct TCase {
        const char* What;
        std::size_t Kept;
        bool CutJournal;
        Bytes Left;
    };
    const Bytes original = Original();
    const TCase cases[] = {
        {"the journal cut off on its way to the disk: nothing was written", 0, true, original},
        {"every run written, the journal still there", 24000, false, Patched()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string path = Folder.File("slot1.sav");
        WriteBytes(path, original);
        CutOffSave(path, Patched(), c.Kept);
        if (c.CutJournal)
            fs::resize_file(JournalBeside(path), fs::file_size(JournalBeside(path)) - 3);
        const TOutcome outcome = Run({"-n", "500", path});
        EXPECT_EQ(outcome.Err.find("cut off"), std::string::npos) << outcome.Err;
        EXPECT_TRUE(ReadBytes(path) == c.Left);
        EXPECT_FALSE(fs::exists(JournalBeside(path)));
    }
}

} // namespace
