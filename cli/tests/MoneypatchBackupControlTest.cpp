// The backup as GNU cp and mv make theirs: --backup[=CONTROL], VERSION_CONTROL, --suffix and
// SIMPLE_BACKUP_SUFFIX, and no backup from a run that will replace nothing.
#include "MoneypatchProcess.h"

using namespace moneypatch::testing;

namespace {

using MoneypatchBackupControl = MoneypatchCommand;

const std::string NotPresent = "The amount of money you specified is NOT present in the file!\n";
const std::string Hint = UsageLines;
const std::string ValidWords = "Valid arguments are:\n"
                               "  - 'none', 'off'\n"
                               "  - 'simple', 'never'\n"
                               "  - 'existing', 'nil'\n"
                               "  - 'numbered', 't'\n";

struct TFile {
    std::string Name;
    Bytes Content;
    bool operator==(const TFile&) const = default;
};

void PrintTo(const TFile& file, std::ostream* os) {
    *os << file.Name << " (" << file.Content.size() << " bytes)";
}

// Every file in the folder, by name, with its bytes.
std::vector<TFile> FilesIn(const TempFolder& folder) {
    std::vector<TFile> files;
    for (const std::string& name : folder.Entries())
        files.push_back({name, ReadBytes(folder.File(name))});
    return files;
}

TEST_F(MoneypatchBackupControl, EachControlNamesItsBackupAndNeverLosesTheOriginal) {
    const Bytes original = Joined({{3}, Stored(500), {4}});
    const Bytes patched = Joined({{3}, Stored(99999999), {4}});
    const Bytes older = PatternBytes(20, 9), other = PatternBytes(12, 4);
    const TFile save{"save.dat", original};
    using TEnvironment = std::vector<std::pair<const char*, std::string>>;
    struct TCase {
        std::string Name;
        TEnvironment Environment;
        std::vector<TFile> Before; // besides save.dat as `original`
        std::vector<std::vector<std::string>> Runs;
        std::vector<int> ExitCodes;
        std::string LastErr;
        std::vector<TFile> After; // everything in the folder, sorted by name
    };
    const std::vector<std::string> patch500{"500", "save.dat"};
    auto with = [&](std::vector<std::string> options) {
        options.insert(options.end(), patch500.begin(), patch500.end());
        return options;
    };
    const std::vector<TFile> untouched{save};
    const TCase cases[] = {
        // The second run finds nothing: the backup of the first stays the original.
        {"-b twice",
         {},
         {},
         {with({"-b"}), with({"-b"})},
         {0, 1},
         "",
         {{"save.dat", patched}, {"save.dat.bak", original}}},
        {"an older simple backup is replaced once",
         {},
         {{"save.dat.bak", older}},
         {with({"--backup"}), with({"--backup"})},
         {0, 1},
         "",
         {{"save.dat", patched}, {"save.dat.bak", original}}},
        {"nothing to replace leaves the backup alone",
         {},
         {{"save.dat.bak", older}},
         {{"-b", "$7FFFFFFF", "save.dat"}},
         {1},
         "",
         {{"save.dat", original}, {"save.dat.bak", older}}},
        // The amount already is the value written: the run changes no byte, and the first
        // backup, the only copy of the original, stays.
        {"a run that writes the same bytes again replaces no backup",
         {},
         {},
         {with({"-b"}), {"-b", "99999999", "save.dat"}},
         {0, 0},
         "",
         {{"save.dat", patched}, {"save.dat.bak", original}}},
        {"a value of its own that is the amount makes none",
         {},
         {},
         {{"-b", "--to", "500", "500", "save.dat"}},
         {0},
         "",
         {{"save.dat", original}}},
        {"narrowing that keeps nothing makes none",
         {},
         {{"older.dat", original}},
         {with({"-b", "--was", "7", "--in", "older.dat"})},
         {1},
         "",
         {{"older.dat", original}, {"save.dat", original}}},
        {"numbered",
         {},
         {},
         {with({"--backup=numbered"})},
         {0},
         "",
         {{"save.dat", patched}, {"save.dat.~1~", original}}},
        // Only BASE.~N~ with N from 1 up counts, and only the save's own.
        {"t, one above the highest",
         {},
         {{"save.dat.~1~", older},
          {"save.dat.~9~", older},
          {"save.dat.~010~", other},
          {"save.dat.~3a~", other},
          {"save.dat.~~", other},
          {"other.dat.~20~", other}},
         {with({"--backup=t"})},
         {0},
         "",
         {{"other.dat.~20~", other},
          {"save.dat", patched},
          {"save.dat.~010~", other},
          {"save.dat.~10~", original},
          {"save.dat.~1~", older},
          {"save.dat.~3a~", other},
          {"save.dat.~9~", older},
          {"save.dat.~~", other}}},
        {"numbered twice keeps both",
         {},
         {},
         {with({"--backup=numbered"}), {"--backup=numbered", "--to=7", "99999999", "save.dat"}},
         {0, 0},
         "",
         {{"save.dat", Joined({{3}, Stored(7), {4}})},
          {"save.dat.~1~", original},
          {"save.dat.~2~", patched}}},
        {"existing, none numbered yet: simple",
         {},
         {},
         {with({"--backup=existing"})},
         {0},
         "",
         {{"save.dat", patched}, {"save.dat.bak", original}}},
        {"nil, one numbered: numbered",
         {},
         {{"save.dat.~4~", older}},
         {with({"--backup=nil"})},
         {0},
         "",
         {{"save.dat", patched}, {"save.dat.~4~", older}, {"save.dat.~5~", original}}},
        {"-b is existing by default",
         {},
         {{"save.dat.~2~", older}},
         {with({"-b"})},
         {0},
         "",
         {{"save.dat", patched}, {"save.dat.~2~", older}, {"save.dat.~3~", original}}},
        {"simple despite numbered ones",
         {},
         {{"save.dat.~2~", older}},
         {with({"--backup=simple"})},
         {0},
         "",
         {{"save.dat", patched}, {"save.dat.bak", original}, {"save.dat.~2~", older}}},
        {"never is simple",
         {},
         {},
         {with({"--backup=never"})},
         {0},
         "",
         {{"save.dat", patched}, {"save.dat.bak", original}}},
        {"none", {}, {}, {with({"--backup=none"})}, {0}, "", {{"save.dat", patched}}},
        {"off wins over --suffix",
         {},
         {},
         {with({"--suffix=.x", "--backup=off"})},
         {0},
         "",
         {{"save.dat", patched}}},
        {"an abbreviated CONTROL",
         {},
         {},
         {with({"--backup=nu"})},
         {0},
         "",
         {{"save.dat", patched}, {"save.dat.~1~", original}}},
        {"an empty CONTROL is VERSION_CONTROL's",
         {{"VERSION_CONTROL", "t"}},
         {},
         {with({"--backup="})},
         {0},
         "",
         {{"save.dat", patched}, {"save.dat.~1~", original}}},
        {"VERSION_CONTROL for -b",
         {{"VERSION_CONTROL", "numbered"}},
         {},
         {with({"-b"})},
         {0},
         "",
         {{"save.dat", patched}, {"save.dat.~1~", original}}},
        {"CONTROL wins over VERSION_CONTROL",
         {{"VERSION_CONTROL", "numbered"}},
         {},
         {with({"--backup=simple"})},
         {0},
         "",
         {{"save.dat", patched}, {"save.dat.bak", original}}},
        {"VERSION_CONTROL off",
         {{"VERSION_CONTROL", "off"}},
         {},
         {with({"-b"})},
         {0},
         "",
         {{"save.dat", patched}}},
        {"VERSION_CONTROL alone asks for nothing",
         {{"VERSION_CONTROL", "numbered"}},
         {},
         {patch500},
         {0},
         "",
         {{"save.dat", patched}}},
        {"VERSION_CONTROL unknown, no backup asked",
         {{"VERSION_CONTROL", "bogus"}},
         {},
         {patch500},
         {0},
         "",
         {{"save.dat", patched}}},
        {"VERSION_CONTROL unknown",
         {{"VERSION_CONTROL", "bogus"}},
         {},
         {with({"-b"})},
         {2},
         "moneypatch: invalid argument 'bogus' for '$VERSION_CONTROL'\n" + ValidWords + Hint,
         untouched},
        {"CONTROL unknown",
         {},
         {},
         {with({"--backup=bogus"})},
         {2},
         "moneypatch: invalid argument 'bogus' for 'backup type'\n" + ValidWords + Hint,
         untouched},
        {"CONTROL ambiguous",
         {},
         {},
         {with({"--backup=n"})},
         {2},
         "moneypatch: ambiguous argument 'n' for 'backup type'\n" + ValidWords + Hint,
         untouched},
        {"-b takes no argument",
         {},
         {},
         {with({"-bt"})},
         {2},
         "moneypatch: invalid option -- 't'\n" + Hint,
         untouched},
        {"--backup takes CONTROL only after =",
         {},
         {},
         {with({"--backup", "numbered"})},
         {2},
         "moneypatch: extra operand 'save.dat'\n" + Hint,
         untouched},
        {"SIMPLE_BACKUP_SUFFIX",
         {{"SIMPLE_BACKUP_SUFFIX", ".orig"}},
         {},
         {with({"-b"})},
         {0},
         "",
         {{"save.dat", patched}, {"save.dat.orig", original}}},
        {"--suffix wins over SIMPLE_BACKUP_SUFFIX",
         {{"SIMPLE_BACKUP_SUFFIX", ".orig"}},
         {},
         {with({"--suffix=.x"})},
         {0},
         "",
         {{"save.dat", patched}, {"save.dat.x", original}}},
        {"SIMPLE_BACKUP_SUFFIX into another folder is not taken",
         {{"SIMPLE_BACKUP_SUFFIX", "/x"}},
         {},
         {with({"-b"})},
         {0},
         "",
         {{"save.dat", patched}, {"save.dat.bak", original}}},
        {"SIMPLE_BACKUP_SUFFIX does not name numbered ones",
         {{"SIMPLE_BACKUP_SUFFIX", ".orig"}},
         {},
         {with({"--backup=t"})},
         {0},
         "",
         {{"save.dat", patched}, {"save.dat.~1~", original}}},
    };
    for (const TCase& c : cases) {
        for (const std::string& name : Folder.Entries())
            std::filesystem::remove(PathFromUtf8(Folder.File(name)));
        WriteBytes(Folder.File(save.Name), save.Content);
        for (const TFile& file : c.Before)
            WriteBytes(Folder.File(file.Name), file.Content);
        for (const auto& [name, value] : c.Environment)
            SetEnvironment(name, value);
        TOutcome outcome;
        for (std::size_t run = 0; run < c.Runs.size(); ++run) {
            outcome = Run(c.Runs[run], InFolder(Folder.Path()));
            EXPECT_EQ(outcome.ExitCode, c.ExitCodes[run]) << c.Name << ", run " << run + 1;
        }
        for (const auto& [name, value] : c.Environment)
            SetEnvironment(name, "");
        EXPECT_EQ(outcome.Err, c.LastErr) << c.Name;
        EXPECT_EQ(FilesIn(Folder), c.After) << c.Name;
    }
}

TEST_F(MoneypatchBackupControl, NumberedBackupsAreCountedInTheSavesOwnFolder) {
    // The save named by a full path, from another folder holding numbered backups of its own.
    const std::string saves = Folder.File("saves");
    std::filesystem::create_directory(PathFromUtf8(saves));
    WriteBytes(saves + "/slot.sav", Stored(500));
    WriteBytes(saves + "/slot.sav.~2~", {1});
    WriteBytes(Folder.File("slot.sav.~7~"), {2});
    TOutcome outcome =
        Run({"--backup=existing", "500", saves + "/slot.sav"}, InFolder(Folder.Path()));
    EXPECT_EQ(outcome.ExitCode, 0) << outcome.Err;
    EXPECT_EQ(ReadBytes(saves + "/slot.sav.~3~"), Stored(500));
    EXPECT_EQ(EntriesIn(PathFromUtf8(saves)),
              (std::vector<std::string>{"slot.sav", "slot.sav.~2~", "slot.sav.~3~"}));
}

} // namespace
