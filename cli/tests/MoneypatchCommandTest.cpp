// Runs the real moneypatch program as a separate process and checks its exit codes, its
// texts and the file's bytes afterwards.
#include "MoneypatchProcess.h"

using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

TEST_F(MoneypatchCommand, FoundAmountIsReplacedAndReported) {
    const std::string path = Folder.File("save game.dat");
    // The leading 1 puts the two amounts at offsets 1 and 5, so the search cannot depend on
    // four-byte alignment. 500 is 0x1F4, stored low byte first as F4 01 00 00.
    WriteBytes(path, {1, 0xF4, 0x01, 0, 0, 0xF4, 0x01, 0, 0});
    TOutcome outcome = Run({"500", path});
    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_EQ(outcome.Out, "Operation was a succes! Enjoy all the money given to you :-)\n");
    EXPECT_EQ(outcome.Err, "");
    // Both copies become 99999999, which is 0x05F5E0FF and so FF E0 F5 05 in the file; the 1 in
    // front is kept.
    EXPECT_EQ(ReadBytes(path), (Bytes{1, 0xFF, 0xE0, 0xF5, 0x05, 0xFF, 0xE0, 0xF5, 0x05}));
}

TEST_F(MoneypatchCommand, AmountsAreReadAsTheEntryReadsThem) {
    const std::string path = Folder.File("save.dat");
    for (const std::string amount : {"  500", "$1F4", "x1f4", "0X1F4", "+500"}) {
        // A successful run replaces the 500, so it is put back for the next spelling; otherwise
        // the amount would be absent and the exit code 1.
        WriteBytes(path, {0xF4, 0x01, 0, 0});
        EXPECT_EQ(Run({amount, path}).ExitCode, 0) << amount;
    }
    // In two's complement -7 is 0xFFFFFFF9, so its low byte F9 comes first in the file.
    WriteBytes(path, {0xF9, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(Run({"-7", path}).ExitCode, 0) << "-7 is an amount, not an option";
    EXPECT_EQ(ReadBytes(path), (Bytes{0xFF, 0xE0, 0xF5, 0x05}));
}

TEST_F(MoneypatchCommand, AbsentAmountLeavesTheBytesAndSaysSo) {
    const std::string path = Folder.File("save.dat");
    const Bytes original = PatternBytes(4096, 7);
    WriteBytes(path, original);
    TOutcome outcome = Run({"$7FFFFFFF", path});
    // An absent amount is an answer, not an error: code 1 with the message on standard output,
    // whereas the error cases give 2 and leave that output empty.
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_EQ(outcome.Out, "The amount of money you specified is NOT present in the file!\n");
    EXPECT_EQ(ReadBytes(path), original);
}

TEST_F(MoneypatchCommand, ErrorsAreReportedAsTheWindowShowsThem) {
    const std::string path = Folder.File("save.dat");
    const Bytes original{0xF4, 0x01, 0, 0};
    WriteBytes(path, original);
    const std::string missing = Folder.File("missing.dat");

    struct TCase {
        std::string Amount, File, Err;
    };
    const TCase cases[] = {
        {"abc", path, "moneypatch: 'abc' is not a valid integer value.\n"},
        {"500 ", path,
         "moneypatch: '500 ' is not a valid integer value. (a space after the number)\n"},
        {"", path,
         "moneypatch: '' is not a valid integer value. (type the money the game shows)\n"},
        {"500", missing, NoSuchFileLine(missing) + "\n"},
    };
    for (const TCase& c : cases) {
        TOutcome outcome = Run({c.Amount, c.File});
        EXPECT_EQ(outcome.ExitCode, 2) << c.Amount;
        EXPECT_EQ(outcome.Out, "") << c.Amount;
        EXPECT_EQ(outcome.Err, c.Err);
    }
    EXPECT_EQ(ReadBytes(path), original);
    // The failed run must not have created the file it was told to open.
    EXPECT_FALSE(fs::exists(PathFromUtf8(missing)));
}

TEST_F(MoneypatchCommand, ReadOnlyFileIsACreateErrorAndStaysIntact) {
    const std::string path = Folder.File("save.dat");
    const Bytes original{0xF4, 0x01, 0, 0};
    WriteBytes(path, original);
    // Clearing the permissions has to come first: only then does adding owner_read leave a file
    // that its owner can read but not write.
    fs::permissions(PathFromUtf8(path), fs::perms::all, fs::perm_options::remove);
    fs::permissions(PathFromUtf8(path), fs::perms::owner_read, fs::perm_options::add);
    TOutcome outcome = Run({"500", path});
    EXPECT_EQ(outcome.ExitCode, 2);
    EXPECT_EQ(outcome.Out, "");
    EXPECT_EQ(outcome.Err, "moneypatch: Cannot create file " + path +
                               ". (the file is read-only; the save was not changed)\n");
    EXPECT_EQ(ReadBytes(path), original);
}

TEST_F(MoneypatchCommand, WrongNumberOfOperandsGivesUsage) {
    const std::string hint = UsageLines;
    const std::string path = Folder.File("save.dat");
    const Bytes original{0xF4, 0x01, 0, 0};
    WriteBytes(path, original);
    struct TCase {
        std::vector<std::string> Arguments;
        std::string Err;
    };
    // An option is not counted as an operand, so in the last row the amount and the first path
    // fill both places and the repeated path is the one reported.
    const TCase cases[] = {
        {{}, "moneypatch: missing operand\n" + hint},
        {{"500"}, "moneypatch: missing FILE operand after '500'\n" + hint},
        {{"500", path, "3"}, "moneypatch: extra operand '3'\n" + hint},
        {{"-n", "500", path, path}, "moneypatch: extra operand '" + path + "'\n" + hint},
    };
    for (const TCase& c : cases) {
        TOutcome outcome = Run(c.Arguments);
        // Labelled by the message, because the first case has no arguments and Arguments[0] would
        // not exist.
        EXPECT_EQ(outcome.ExitCode, 2) << c.Err;
        EXPECT_EQ(outcome.Out, "");
        EXPECT_EQ(outcome.Err, c.Err);
    }
    EXPECT_EQ(ReadBytes(path), original);
}

} // namespace
