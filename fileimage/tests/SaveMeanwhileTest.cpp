// What other programs may do to a save between its load and its save, and what the save then
// does, the same on every system: refuse where writing would undo someone else's save or bring
// back what they removed, save where the bytes are still the loaded ones. Each case both ways a
// save is written: through a new file, and into the file itself (which a second name forces).
#include "Backup.h"
#include "Errors.h"
#include "FileImage.h"
#include "FileReasons.h"
#include "ImageBytes.h"
#include "PatchMoney.h"
#include "RaisedMessage.h"
#include "TempFolder.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>

using namespace moneypatch;
using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

const Bytes Original = {0xF4, 0x01, 0, 0, 9, 9, 9, 9};
const Bytes Patched = {0xFF, 0xE0, 0xF5, 0x05, 9, 9, 9, 9};
const Bytes OtherSave = {0xF4, 0x01, 0, 0, 6, 6, 6, 6}; // another program's: the same size

enum class TExpected { Saved, Refused, RefusedAndGone };

struct TMeanwhileCase {
    const char* Name;
    std::function<void(const fs::path& save)> Act;
    TExpected Expected;
};

const TMeanwhileCase MeanwhileCases[] = {
    {"Nothing", [](const fs::path&) {}, TExpected::Saved},
    {"TheSameBytesWrittenAgain", [](const fs::path& save) { WriteBytes(Utf8(save), Original); },
     TExpected::Saved},
    {"RewrittenWithItsTimePutBack",
     [](const fs::path& save) {
         const auto written = fs::last_write_time(save);
         WriteBytes(Utf8(save), OtherSave);
         fs::last_write_time(save, written);
     },
     TExpected::Refused},
    {"RewrittenLonger", [](const fs::path& save) { WriteBytes(Utf8(save), PatternBytes(9)); },
     TExpected::Refused},
    {"Deleted", [](const fs::path& save) { fs::remove(save); }, TExpected::RefusedAndGone},
    {"RenamedAwayByTheGamesRotation",
     [](const fs::path& save) { fs::rename(save, save.parent_path() / "save.dat.1"); },
     TExpected::RefusedAndGone},
    {"RenamedAwayAndTheNextSavePutInItsPlace",
     [](const fs::path& save) {
         fs::rename(save, save.parent_path() / "save.dat.1");
         WriteBytes(Utf8(save), OtherSave);
     },
     TExpected::Refused},
};

void PrintTo(const TMeanwhileCase& c, std::ostream* os) {
    *os << c.Name;
}

// The save, last written an hour ago in a whole second, so that a rewrite can put its time
// back exactly (only the change time, which nobody can set, then tells); with a second name in
// another folder for a save into the file itself.
class SaveMeanwhileFixture {
protected:
    fs::path MakeSave(bool secondName) {
        const fs::path save = Folder.Path() / "save.dat";
        WriteBytes(Utf8(save), Original);
        const auto now =
            std::chrono::time_point_cast<std::chrono::seconds>(fs::last_write_time(save));
        fs::last_write_time(save, now - std::chrono::hours(1));
        if (secondName)
            fs::create_hard_link(save, Other.Path() / "second-name.dat");
        return save;
    }
    Bytes SecondName() const { return ReadBytes(Utf8(Other.Path() / "second-name.dat")); }

    TempFolder Folder;
    TempFolder Other;
};

class SaveMeanwhile : public SaveMeanwhileFixture,
                      public ::testing::TestWithParam<std::tuple<TMeanwhileCase, bool>> {};

TEST_P(SaveMeanwhile, RefusesOnlyWhatWouldUndoAnotherProgram) {
    const auto& [c, intoTheFile] = GetParam();
    const fs::path save = MakeSave(intoTheFile);
    const std::string path = Utf8(save);
    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchImageBytes(image, 500));
    c.Act(save);
    const bool existed = fs::exists(save);
    const Bytes there = existed ? ReadBytes(path) : Bytes{};
    const std::vector<std::string> entries = Folder.Entries();
    const Bytes secondName = intoTheFile ? SecondName() : Bytes{};

    if (c.Expected == TExpected::Saved) {
        image.SaveToFile(path);
        EXPECT_EQ(ReadBytes(path), Patched);
        if (intoTheFile) {
            EXPECT_EQ(SecondName(), Patched) << "not written into the file itself";
        }
        EXPECT_EQ(Folder.Entries(), entries);
        return;
    }
    try {
        image.SaveToFile(path);
        ADD_FAILURE() << "saved over a file changed since the load";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Message, "Cannot create file " + path);
        EXPECT_EQ(error.Reason,
                  c.Expected == TExpected::RefusedAndGone ? SReasonGone : SReasonChanged);
    }
    EXPECT_EQ(fs::exists(save), existed) << "the save came back";
    if (existed) {
        EXPECT_EQ(ReadBytes(path), there) << "another program's save was undone";
    }
    if (intoTheFile) {
        EXPECT_EQ(SecondName(), secondName) << "the second name was written";
    }
    EXPECT_EQ(Folder.Entries(), entries) << "something was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    BothWays, SaveMeanwhile,
    ::testing::Combine(::testing::ValuesIn(MeanwhileCases), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<TMeanwhileCase, bool>>& info) {
        return std::string(std::get<0>(info.param).Name) +
               (std::get<1>(info.param) ? "_IntoTheFile" : "_ThroughANewFile");
    });

// The save, loaded, patched and saved once by `Image`.
class SaveAfterSave : public SaveMeanwhileFixture, public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        Save = MakeSave(GetParam());
        Path = Utf8(Save);
        Image.LoadFromFile(Path);
        ASSERT_TRUE(PatchImageBytes(Image, 500));
        Image.SaveToFile(Path);
    }

    fs::path Save;
    std::string Path;
    TFileImage Image;
};

// After a save the image knows the file as it wrote it: a second save of it goes ahead, a
// rewrite by another program in between is refused, even with the file's time put back.
TEST_P(SaveAfterSave, KnowsTheFileItWrote) {
    Image.SaveToFile(Path);
    EXPECT_EQ(ReadBytes(Path), Patched);

    const auto written = fs::last_write_time(Save);
    const Bytes other = {0xFF, 0xE0, 0xF5, 0x05, 7, 7, 7, 7};
    WriteBytes(Path, other);
    fs::last_write_time(Save, written);
    EXPECT_EQ(RaisedMessage<EFCreateError>([&] { Image.SaveToFile(Path); }),
              "Cannot create file " + Path);
    EXPECT_EQ(ReadBytes(Path), other);
}

// An image changed again after its own save, saved at once over the file it wrote: the file
// still holds what the image saved there, so nothing is lost.
TEST_P(SaveAfterSave, SavesItsOwnChangesAgain) {
    const std::uint8_t one = 1;
    Image.Change(4, {&one, 1});
    Image.SaveToFile(Path);
    EXPECT_EQ(ReadBytes(Path), (Bytes{0xFF, 0xE0, 0xF5, 0x05, 1, 9, 9, 9}));
}

INSTANTIATE_TEST_SUITE_P(BothWays, SaveAfterSave, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "IntoTheFile" : "ThroughANewFile";
                         });

// The backup holds the loaded bytes and takes the save's metadata: a save that is another file
// by now has nothing to lend it, and the backup is refused, saying why, with nothing written.
TEST(BackupRule, ASaveReplacedSinceTheLoadLendsTheBackupNothing) {
    TempFolder folder;
    const std::string path = folder.File("save.dat");
    WriteBytes(path, Original);
    TFileImage image;
    image.LoadFromFile(path);
    WriteBytes(folder.File("other.dat"), OtherSave);
    fs::rename(PathFromUtf8(folder.File("other.dat")), PathFromUtf8(path));
    try {
        WriteBackup(path, path + ".bak", image);
        ADD_FAILURE() << "a backup was made of another file's metadata";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Message,
                  "Cannot create backup file " + path + ".bak: the save was not changed");
        EXPECT_EQ(error.Reason, SReasonChanged);
    }
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"save.dat"});

    // The same file as loaded: backed up.
    image.LoadFromFile(path);
    WriteBackup(path, path + ".bak", image);
    EXPECT_EQ(ReadBytes(path + ".bak"), OtherSave);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"save.dat", "save.dat.bak"}));
}

} // namespace
