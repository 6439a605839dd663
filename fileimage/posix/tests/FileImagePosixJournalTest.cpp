// Where a save's folder takes no new file (an immutable folder), the journal of its write into
// the file is kept in the user's state folder instead, and found there by the file itself.
#include "CutOffSave.h"
#include "FileImage.h"
#include "FileImagePosixFixture.h"
#include "ImageBytes.h"
#include "RecoverCutOffSave.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace moneypatch;
using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

// `path`, a folder, made immutable (chattr +i) for as long as this lives, where the system lets
// this process.
class TImmutableFolder {
public:
    explicit TImmutableFolder(std::string path) : Path(std::move(path)) { Made = Set(true); }
    ~TImmutableFolder() {
        if (Made)
            Set(false);
    }
    TImmutableFolder(const TImmutableFolder&) = delete;
    TImmutableFolder& operator=(const TImmutableFolder&) = delete;
    bool Made = false;

private:
    bool Set(bool on) const {
        const int fd = open(Path.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        bool set = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        set = set && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0)
            close(fd);
        return set;
    }
    std::string Path;
};

Bytes With500At(std::size_t at, bool patched) {
    Bytes bytes = PatternBytes(9000, 2);
    const Bytes amount = patched ? Bytes{0xFF, 0xE0, 0xF5, 0x05} : Bytes{0xF4, 0x01, 0, 0};
    std::copy(amount.begin(), amount.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

class StateFolderJournal : public FileImagePosixTest {
protected:
    void SetUp() override {
        const char* before = std::getenv("XDG_STATE_HOME");
        Before = before ? std::optional<std::string>(before) : std::nullopt;
        setenv("XDG_STATE_HOME", State.Path().c_str(), 1);
        fs::create_directory(Folder.File("saves"));
    }
    void TearDown() override {
        if (Before)
            setenv("XDG_STATE_HOME", Before->c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
    }
    // The save at `path` cut off in the immutable folder "saves", its journal in the state
    // folder; false where a folder cannot be made immutable here.
    bool CutOffInAnImmutableFolder(const std::string& path) {
        TImmutableFolder immutable(Folder.File("saves"));
        if (!immutable.Made)
            return false;
        CutOffSave(path, With500At(4094, true), 4096);
        return true;
    }
    // The state folder's one journal named for another volume, as after a restart that
    // numbered the volume anew.
    void RenumberTheJournal() const {
        ASSERT_EQ(Journals().size(), 1u);
        const fs::path journal = State.File("bramblecourt-money-patcher/" + Journals()[0]);
        fs::rename(journal, journal.parent_path() /
                                ("00000000000000ff" + journal.filename().string().substr(16)));
    }
    std::vector<std::string> Journals() const {
        const std::string folder = State.File("bramblecourt-money-patcher");
        return fs::exists(folder) ? EntriesIn(folder) : std::vector<std::string>{};
    }

    TempFolder State;
    std::optional<std::string> Before;
};

TEST_F(StateFolderJournal, AWholeSaveLeavesNoJournalAnywhere) {
    const std::string path = Folder.File("saves/slot1.sav");
    WriteBytes(path, With500At(4094, false));
    TImmutableFolder immutable(Folder.File("saves"));
    if (!immutable.Made)
        GTEST_SKIP() << "cannot make a folder immutable here";
    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchImageBytes(image, 500));
    image.SaveToFile(path);
    EXPECT_TRUE(ReadBytes(path) == With500At(4094, true));
    EXPECT_EQ(Journals(), std::vector<std::string>{});
}

TEST_F(StateFolderJournal, ACutOffSaveIsFoundByItsFileAndPutBack) {
    struct TCase {
        const char* What;
        // What the journal's name says of the volume: a restart may number it anew.
        bool Renumbered;
    };
    for (const TCase c : {TCase{"as written", false}, TCase{"the volume numbered anew", true}}) {
        SCOPED_TRACE(c.What);
        const std::string path = Folder.File("saves/slot1.sav");
        WriteBytes(path, With500At(4094, false));
        if (!CutOffInAnImmutableFolder(path))
            GTEST_SKIP() << "cannot make a folder immutable here";
        ASSERT_EQ(Journals().size(), 1u);
        if (c.Renumbered)
            RenumberTheJournal();
        const std::optional<TRecoveryNote> note = RecoverCutOffSave(path);
        EXPECT_TRUE(note && note->PutBack);
        EXPECT_TRUE(ReadBytes(path) == With500At(4094, false));
        EXPECT_EQ(Journals(), std::vector<std::string>{});
    }
}

// A journal another user could have written says nothing about what to write into the save.
struct TUntrustedCase {
    const char* Name;
    // Given to another user, or kept.
    bool GivenAway;
    mode_t Mode;
};

const TUntrustedCase UntrustedCases[] = {
    {"AnotherUsers", true, 0600},
    {"WritableByItsGroup", false, 0620},
    {"WritableByAnyone", false, 0602},
};

void PrintTo(const TUntrustedCase& c, std::ostream* out) {
    *out << c.Name;
}

class UntrustedJournal : public StateFolderJournal,
                         public ::testing::WithParamInterface<TUntrustedCase> {};

TEST_P(UntrustedJournal, IsNeverUsed) {
    const std::string path = Folder.File("saves/slot1.sav");
    WriteBytes(path, With500At(4094, false));
    CutOffSave(path, With500At(4094, true), 4096);
    const Bytes torn = ReadBytes(path);
    ASSERT_EQ(chmod(JournalBeside(path).c_str(), GetParam().Mode), 0);
    // Another user than this one, whoever runs the test.
    const uid_t other = geteuid() == 65534 ? 65533 : 65534;
    if (GetParam().GivenAway &&
        chown(JournalBeside(path).c_str(), other, static_cast<gid_t>(-1)) != 0)
        GTEST_SKIP() << "cannot give a file away here";
    const std::optional<TRecoveryNote> note = RecoverCutOffSave(path);
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->PutBack);
    EXPECT_NE(note->Message.find("not this user's own"), std::string::npos) << note->Message;
    EXPECT_TRUE(ReadBytes(path) == torn) << "written from a journal it could not trust";
    EXPECT_TRUE(fs::exists(JournalBeside(path)));
}

INSTANTIATE_TEST_SUITE_P(Journals, UntrustedJournal, ::testing::ValuesIn(UntrustedCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A journal left beside the save because the game saved again stays as it was told it would;
// the next cut-off write keeps its journal elsewhere, and that one is put back.
TEST_F(StateFolderJournal, AJournalLeftBesideIsNeverReplaced) {
    const std::string path = Folder.File("saves/slot1.sav");
    WriteBytes(path, With500At(4094, false));
    CutOffSave(path, With500At(4094, true), 4096);
    const Bytes left = ReadBytes(JournalBeside(path));
    // The game's own save, over the torn one.
    Bytes again = With500At(4094, false);
    again[7000] ^= 1;
    WriteBytes(path, again);

    CutOffSave(path, With500At(4094, true), 4096);
    EXPECT_TRUE(ReadBytes(JournalBeside(path)) == left);
    ASSERT_EQ(Journals().size(), 1u);
    const std::optional<TRecoveryNote> note = RecoverCutOffSave(path);
    EXPECT_TRUE(note && note->PutBack);
    EXPECT_TRUE(ReadBytes(path) == again);
    EXPECT_EQ(Journals(), std::vector<std::string>{});
    EXPECT_TRUE(ReadBytes(JournalBeside(path)) == left);
}

// Under the same file number on another volume, a journal that does not fit is another file's:
// nothing is said of it.
TEST_F(StateFolderJournal, AnotherVolumesJournalThatDoesNotFitGoesUnsaid) {
    const std::string path = Folder.File("saves/slot1.sav");
    WriteBytes(path, With500At(4094, false));
    if (!CutOffInAnImmutableFolder(path))
        GTEST_SKIP() << "cannot make a folder immutable here";
    RenumberTheJournal();
    Bytes other = With500At(100, false);
    WriteBytes(path, other);
    EXPECT_FALSE(RecoverCutOffSave(path));
    EXPECT_TRUE(ReadBytes(path) == other);
}

} // namespace
