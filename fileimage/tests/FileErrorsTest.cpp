// Every load, save and backup that fails names the file and says why, in the same words on every
// system where the program has words of its own, and in the system's words otherwise.
#include "Backup.h"
#include "Errors.h"
#include "FileImage.h"
#include "FileReasons.h"
#include "TempFolder.h"

#include <functional>
#include <gtest/gtest.h>

using namespace moneypatch;
using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

// One failing operation in two stages: Arrange prepares the folder at once and returns the call
// that must fail, unrun. The test records the folder between the two, so files made by the set-up
// do not count as left behind.
struct TErrorCase {
    const char* Name;
    // Sets the folder up and returns what fails there.
    std::function<std::function<void()>(const TempFolder& folder)> Arrange;
    // Relative to the temporary folder; the message must hold the full path. For backups this is
    // the backup's name, not the save's.
    const char* Named;       // the file the message names, in the folder
    // Compared whole with the error's reason when given; when empty, the test asks only that some
    // reason is there.
    std::string_view Reason; // empty: any words of the system's own
};

void PrintTo(const TErrorCase& c, std::ostream* os) {
    *os << c.Name;
}

// The path is captured by value because the closure runs after Arrange has returned and its
// temporary string is gone.
std::function<void()> Load(const std::string& path) {
    return [path] {
        TFileImage image;
        image.LoadFromFile(path);
    };
}

// Saves an image that has loaded nothing, so the error can only come from the saving side.
std::function<void()> SaveOver(const std::string& path) {
    return [path] {
        TFileImage image;
        image.SaveToFile(path);
    };
}

// A backup of the save as loaded, where there is one to load.
std::function<void()> Backup(const std::string& save, const std::string& backup) {
    return [save, backup] {
        TFileImage image;
        // A missing save is not loaded here, so the error has to come from WriteBackup and name
        // the backup. Loading it regardless would fail earlier, on the save's own name.
        if (std::filesystem::exists(PathFromUtf8(save)))
            image.LoadFromFile(save);
        WriteBackup(save, backup, image);
    };
}

const TErrorCase ErrorCases[] = {
    {"LoadingAMissingFile",
     [](const TempFolder& f) { return Load(f.File("missing.sav")); },
     "missing.sav",
     {}},
    {"LoadingAFolder",
     [](const TempFolder& f) {
         fs::create_directory(PathFromUtf8(f.File("folder.sav")));
         return Load(f.File("folder.sav"));
     },
     "folder.sav", SReasonFolder},
    {"SavingOverAReadOnlyFile",
     [](const TempFolder& f) {
         WriteBytes(f.File("read-only.sav"), {1, 2, 3, 4});
         // With `remove` only the write bits are taken away and the file stays readable for the
         // later comparison; the default option would set the mode to exactly these bits.
         fs::permissions(PathFromUtf8(f.File("read-only.sav")),
                         fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
         return SaveOver(f.File("read-only.sav"));
     },
     "read-only.sav", SReasonReadOnly},
    {"SavingIntoAMissingFolder",
     [](const TempFolder& f) { return SaveOver(f.File("missing/slot.sav")); },
     "missing/slot.sav",
     {}},
    {"SavingOverAFolder",
     [](const TempFolder& f) {
         fs::create_directory(PathFromUtf8(f.File("folder.sav")));
         WriteBytes(f.File("folder.sav/inside"), {1});
         return SaveOver(f.File("folder.sav"));
     },
     "folder.sav",
     {}},
    {"ABackupOfAMissingSave",
     [](const TempFolder& f) { return Backup(f.File("missing.sav"), f.File("missing.sav.bak")); },
     "missing.sav.bak",
     {}},
    {"ABackupInAnotherFolder",
     [](const TempFolder& f) {
         WriteBytes(f.File("slot.sav"), {1, 2, 3, 4});
         // The other folder exists, so a missing folder cannot be the cause and the refusal must
         // be about where the backup lies.
         fs::create_directory(PathFromUtf8(f.File("elsewhere")));
         return Backup(f.File("slot.sav"), f.File("elsewhere/slot.sav.bak"));
     },
     "elsewhere/slot.sav.bak", SReasonBackupBeside},
    {"ABackupUnderTheSavesOwnName",
     [](const TempFolder& f) {
         WriteBytes(f.File("slot.sav"), {1, 2, 3, 4});
         // Save and backup are the same path, so the content check at the end of the test also
         // shows that the save was not overwritten by its own backup.
         return Backup(f.File("slot.sav"), f.File("slot.sav"));
     },
     "slot.sav", SReasonBackupBeside},
#ifdef _WIN32
    // Windows names are the same whatever their case.
    {"ABackupUnderTheSavesOwnNameInCapitals",
     [](const TempFolder& f) {
         WriteBytes(f.File("slot.sav"), {1, 2, 3, 4});
         return Backup(f.File("slot.sav"), f.File("SLOT.SAV"));
     },
     "SLOT.SAV", SReasonBackupBeside},
#endif
    {"ABackupOverAFolder",
     [](const TempFolder& f) {
         WriteBytes(f.File("slot.sav"), {1, 2, 3, 4});
         fs::create_directory(PathFromUtf8(f.File("slot.sav.bak")));
         WriteBytes(f.File("slot.sav.bak/inside"), {1});
         return Backup(f.File("slot.sav"), f.File("slot.sav.bak"));
     },
     "slot.sav.bak",
     {}},
};

class FileErrors : public ::testing::TestWithParam<TErrorCase> {};

// Arranges the case, records names and bytes, runs the failing call, then checks both the error's
// words and that the folder is as it was.
TEST_P(FileErrors, SayWhy) {
    const TErrorCase& c = GetParam();
    TempFolder folder;
    // `folder` has to outlive this closure, which holds only paths into it.
    const std::function<void()> fails = c.Arrange(folder);
    const std::vector<std::string> before = folder.Entries();
    // Gathers the bytes of the regular files in listing order, leaving folders out because they
    // have no bytes to read. The result carries no names, so it is compared together with the list
    // of entries.
    const auto contents = [&] {
        std::vector<Bytes> all;
        for (const std::string& name : folder.Entries())
            if (fs::is_regular_file(PathFromUtf8(folder.File(name))))
                all.push_back(ReadBytes(folder.File(name)));
        return all;
    };
    const std::vector<Bytes> held = contents();
    try {
        fails();
        // Reached only when the call returns normally. The failure is not fatal, so the folder is
        // still compared below; an exception of another type is not caught here and fails the test
        // through the framework.
        ADD_FAILURE() << "nothing raised";
    } catch (const Exception& error) {
        EXPECT_NE(error.Message.find(folder.File(c.Named)), std::string::npos) << error.Message;
        if (c.Reason.empty()) {
            EXPECT_FALSE(error.Reason.empty()) << "no reason given";
        } else {
            EXPECT_EQ(error.Reason, c.Reason);
        }
    }
    EXPECT_EQ(folder.Entries(), before) << "something was left behind";
    EXPECT_EQ(contents(), held) << "a file was changed";
}

INSTANTIATE_TEST_SUITE_P(Each, FileErrors, ::testing::ValuesIn(ErrorCases),
                         [](const ::testing::TestParamInfo<TErrorCase>& info) {
                             // The framework takes only letters, digits and underscores here and
                             // needs each name to be unique, so a new case's Name must have no
                             // spaces or hyphens.
                             return std::string(info.param.Name);
                         });

} // namespace
