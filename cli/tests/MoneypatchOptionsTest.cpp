// --dry-run, --backup and --quiet, each over small saves, as whole runs of the program.
#include "MoneypatchProcess.h"

#include <chrono>

using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

using MoneypatchOptions = MoneypatchCommand;

const std::string Found = "Operation was a succes! Enjoy all the money given to you :-)\n";
const std::string NotPresent = "The amount of money you specified is NOT present in the file!\n";
const Bytes Patched = Stored(99999999);

// Sets the file's modification time well in the past, so that any rewrite shows, and
// returns it as the file system keeps it (to its own resolution).
fs::file_time_type SetLongAgo(const std::string& path) {
    // Ten days back is far beyond any rounding of file times, so a write during the test cannot
    // end up with the same time.
    fs::last_write_time(PathFromUtf8(path),
                        fs::file_time_type::clock::now() - std::chrono::hours(240));
    return fs::last_write_time(PathFromUtf8(path));
}

TEST_F(MoneypatchOptions, DryRunListsTheReplacementsAndWritesNothing) {
    struct TCase {
        std::string Name;
        Bytes Save;
        std::vector<std::string> Arguments; // before the file's name
        int ExitCode;
        std::string Out;
    };
    // The offsets follow from the bytes before each amount: four for the first 500 and two of
    // filler put the second at 6, and 41968 sevens put it at 0xa3f0. In the overlap case five ones
    // hold 01 01 01 01 at 0 and at 1, but once 0 is replaced the bytes at 1 are no longer the
    // amount. The last row gives -b as well, and the dry run still makes no backup.
    const TCase cases[] = {
        {"two places",
         Joined({Stored(500), {1, 2}, Stored(500)}),
         {"-n", "500"},
         0,
         "0x00000000 0\n0x00000006 6\n2 places would be replaced.\n"},
        {"one place, far in",
         Joined({Bytes(41968, 7), Stored(500), {9}}),
         {"--dry-run", "500"},
         0,
         "0x0000a3f0 41968\n1 place would be replaced.\n"},
        // The replacement at 0 completes E0 F5 05 00 at 1: the list is the real run's.
        {"cascade",
         {0xE0, 0xF5, 0x05, 0x00, 0x00},
         {"-n", "390624"},
         0,
         "0x00000000 0\n0x00000001 1\n2 places would be replaced.\n"},
        // The replacement at 0 hides the overlapping copy at 1.
        {"overlap",
         {1, 1, 1, 1, 1},
         {"-n", "16843009"},
         0,
         "0x00000000 0\n1 place would be replaced.\n"},
        {"absent", PatternBytes(64, 3), {"-n", "500"}, 1, NotPresent},
        {"no backup either",
         Stored(500),
         {"-n", "-b", "500"},
         0,
         "0x00000000 0\n1 place would be replaced.\n"},
    };
    for (const TCase& c : cases) {
        const std::string path = Folder.File("save.dat");
        WriteBytes(path, c.Save);
        // Has to come after the save is written, as writing it sets a new time.
        const fs::file_time_type longAgo = SetLongAgo(path);
        std::vector<std::string> arguments = c.Arguments;
        arguments.push_back(path);
        TOutcome outcome = Run(arguments);
        EXPECT_EQ(outcome.ExitCode, c.ExitCode) << c.Name;
        EXPECT_EQ(WithoutAmountLine(outcome.Out), c.Out) << c.Name;
        EXPECT_EQ(outcome.Err, "") << c.Name;
        EXPECT_EQ(ReadBytes(path), c.Save) << c.Name;
        // Comparing bytes would miss a save rewritten with the same content; the time shows it.
        EXPECT_EQ(fs::last_write_time(PathFromUtf8(path)), longAgo) << c.Name;
        // No backup, temporary file or other leftover may lie beside the save.
        EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"save.dat"}) << c.Name;
    }
}

TEST_F(MoneypatchOptions, BackupKeepsTheOriginalBesideThePatchedSave) {
    struct TCase {
        std::vector<std::string> Options;
        std::string BackupName;
    };
    // The last row has no -b: giving a suffix is enough to ask for a backup. The suffix is added
    // to the whole name as it stands, so ~ makes save.dat~ with no dot put in.
    const TCase cases[] = {
        {{"-b"}, "save.dat.bak"},
        {{"--backup", "--suffix=.orig"}, "save.dat.orig"},
        {{"--suffix", "~"}, "save.dat~"},
    };
    const Bytes original = Joined({{3}, Stored(500), {4, 5}});
    const Bytes patched = Joined({{3}, Patched, {4, 5}});
    for (const TCase& c : cases) {
        const std::string path = Folder.File("save.dat"), backup = Folder.File(c.BackupName);
        WriteBytes(path, original);
        // An older, longer backup of that name is replaced whole.
        WriteBytes(backup, PatternBytes(100, 9));
#ifndef _WIN32
        // Set on the save only, after both files are written, so that the backup can have these
        // permissions afterwards only by taking them from the save.
        fs::permissions(PathFromUtf8(path),
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
        std::vector<std::string> arguments = c.Options;
        arguments.insert(arguments.end(), {"500", path});
        TOutcome outcome = Run(arguments);
        EXPECT_EQ(outcome.ExitCode, 0) << c.BackupName;
        EXPECT_EQ(outcome.Out, Found);
        EXPECT_EQ(outcome.Err, "") << c.BackupName;
        EXPECT_EQ(ReadBytes(path), patched) << c.BackupName;
        EXPECT_EQ(ReadBytes(backup), original) << c.BackupName;
#ifndef _WIN32
        EXPECT_EQ(fs::status(PathFromUtf8(backup)).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
        EXPECT_EQ(Folder.Entries(), (std::vector<std::string>{"save.dat", c.BackupName}));
        // The folder listing is compared exactly, so this backup must be gone before the next case
        // makes one under another name.
        fs::remove(PathFromUtf8(backup));
    }
}

TEST_F(MoneypatchOptions, NoBackupIsMadeWhenTheAmountIsAbsent) {
    // A run that replaces nothing has nothing to keep, and an older backup stays as it was.
    const std::string path = Folder.File("save.dat");
    const Bytes original = PatternBytes(32, 5), olderBackup = PatternBytes(8, 6);
    WriteBytes(path, original);
    // The amount must not occur in the pattern bytes, or the run would replace it and rightly make
    // a backup.
    TOutcome outcome = Run({"-b", "$7FFFFFFF", path});
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_EQ(outcome.Out, NotPresent);
    EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"save.dat"});
    // The second run starts with a backup already there, which shows that it is not overwritten
    // before the amount has been looked for.
    WriteBytes(Folder.File("save.dat.bak"), olderBackup);
    outcome = Run({"-b", "$7FFFFFFF", path});
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_EQ(ReadBytes(Folder.File("save.dat.bak")), olderBackup);
    EXPECT_EQ(ReadBytes(path), original);
}

TEST_F(MoneypatchOptions, BackupThatCannotBeWrittenLeavesTheSaveAlone) {
    const std::string path = Folder.File("save.dat");
    const Bytes original = Stored(500);
    WriteBytes(path, original);
    const fs::file_time_type longAgo = SetLongAgo(path);
    // A folder where the backup would go: it can be neither written nor replaced.
    fs::create_directory(PathFromUtf8(Folder.File("save.dat.bak")));
    // A file inside keeps the folder from being empty, so it cannot be removed or renamed over as
    // an empty one could.
    WriteBytes(Folder.File("save.dat.bak") + "/inside", {1});
    // The second set of options takes the save as its own older copy. It holds 500 at 0 both
    // times, so the place survives the narrowing and the run gets as far as the backup.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-b"}, {"-b", "--was", "500", "--in", path}}) {
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"500", path});
        TOutcome outcome = Run(arguments);
        EXPECT_EQ(outcome.ExitCode, 2);
        EXPECT_EQ(outcome.Out, "");
        // The system's own words for why, in brackets after the message.
        const std::string message =
            "moneypatch: Cannot create backup file " + path + ".bak: the save was not changed. (";
        EXPECT_EQ(outcome.Err.substr(0, message.size()), message);
        // The closing bracket and the line break account for two characters, so anything longer
        // means that a reason was given.
        EXPECT_GT(outcome.Err.size(), message.size() + 2) << outcome.Err;
        EXPECT_TRUE(outcome.Err.ends_with(")\n")) << outcome.Err;
#ifndef _WIN32
        EXPECT_EQ(outcome.Err, message + "Is a directory)\n");
#endif
        EXPECT_EQ(ReadBytes(path), original);
        // The backup has to fail before the save is written at all; even putting the same bytes
        // back would change the time.
        EXPECT_EQ(fs::last_write_time(PathFromUtf8(path)), longAgo);
        EXPECT_EQ(Folder.Entries(), (std::vector<std::string>{"save.dat", "save.dat.bak"}));
        EXPECT_EQ(ReadBytes(Folder.File("save.dat.bak") + "/inside"), Bytes{1});
    }
}

TEST_F(MoneypatchOptions, EmptySuffixIsRefusedBeforeAnythingIsRead) {
    const std::string path = Folder.File("save.dat");
    WriteBytes(path, Stored(500));
    // An empty suffix can arrive in two ways: after the equals sign in one argument, or as a
    // separate empty argument. The amount is in the save, so a run that was not refused would
    // change it.
    for (const std::string suffix : {"--suffix=", "--suffix"}) {
        std::vector<std::string> arguments{suffix};
        if (suffix == "--suffix")
            arguments.push_back("");
        arguments.insert(arguments.end(), {"500", path});
        TOutcome outcome = Run(arguments);
        EXPECT_EQ(outcome.ExitCode, 2);
        // Searching backwards from position 0 can match only at the start, so this checks how the
        // message begins and leaves the rest open.
        EXPECT_EQ(outcome.Err.rfind("moneypatch: the backup suffix must not be empty", 0), 0u)
            << outcome.Err;
        EXPECT_EQ(ReadBytes(path), Stored(500));
        EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"save.dat"});
    }
}

TEST_F(MoneypatchOptions, QuietSaysNothingButTheExitCodeAndErrors) {
    const std::string path = Folder.File("save.dat"), missing = Folder.File("missing.dat");
    struct TCase {
        std::vector<std::string> Arguments;
        Bytes Before, After;
        int ExitCode;
        std::string Err;
    };
    // The quiet option is tried first, between the operands and joined with -n. The fourth row
    // narrows by the save itself, which holds 500 and not 1, so no place survives and the exit
    // code is 1. The last shows that an error is still told.
    const TCase cases[] = {
        {{"-q", "500", path}, Stored(500), Patched, 0, ""},
        {{"500", "--quiet", path}, Stored(7), Stored(7), 1, ""},
        {{"-nq", "500", path}, Stored(500), Stored(500), 0, ""},
        {{"-q", "--was", "1", "--in", path, "500", path}, Stored(500), Stored(500), 1, ""},
        {{"-q", "500", missing}, Stored(500), Stored(500), 2, NoSuchFileLine(missing) + "\n"},
    };
    for (const TCase& c : cases) {
        // Written anew for each case, since the first one leaves the patched amount behind.
        WriteBytes(path, c.Before);
        TOutcome outcome = Run(c.Arguments);
        EXPECT_EQ(outcome.ExitCode, c.ExitCode) << c.Arguments[0] << " " << c.Arguments[1];
        EXPECT_EQ(outcome.Out, "");
        EXPECT_EQ(outcome.Err, c.Err);
        // Checked in the last row too, where the run names another file and this one must stay as
        // it was.
        EXPECT_EQ(ReadBytes(path), c.After);
    }
}

} // namespace
