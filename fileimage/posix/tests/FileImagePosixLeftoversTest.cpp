// What a killed run leaves beside a save: the next save in the folder removes it, and nothing
// that only looks like it, or that another run is still writing.
#include "FileImage.h"
#include "FileImagePosixFixture.h"
#include "TemporaryFilePosix.h"
#include "UniqueFd.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace moneypatch;
using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

struct TLeftoverCase {
    const char* Name;
    const char* Leftover;
    // Puts the leftover at `path`; what it returns is held open until the save is done.
    std::function<TUniqueFd(const std::string& path, const TempFolder& folder)> Make;
    bool Removed;
    bool NeedsRoot = false;
};

void PrintTo(const TLeftoverCase& leftover, std::ostream* out) {
    *out << leftover.Name;
}

TUniqueFd PlainFile(const std::string& path, const TempFolder&) {
    WriteBytes(path, PatternBytes(100));
    return {};
}

const TLeftoverCase LeftoverCases[] = {
    {"AnAbandonedFileOfOurs", ".moneypatch-111.tmp", PlainFile, true},
    {"OneAnotherRunIsWriting", ".moneypatch-222.tmp",
     [](const std::string& path, const TempFolder&) {
         WriteBytes(path, PatternBytes(100));
         TUniqueFd held(::open(path.c_str(), O_WRONLY));
         EXPECT_EQ(flock(held.Get(), LOCK_EX), 0);
         return held;
     },
     false},
    {"ANameThatIsNotOurs", ".moneypatch-12ab.tmp", PlainFile, false},
    {"ANameWithoutDigits", ".moneypatch-.tmp", PlainFile, false},
    {"ALinkNamedAsOurs", ".moneypatch-333.tmp",
     [](const std::string& path, const TempFolder& folder) {
         WriteBytes(folder.File("elsewhere.dat"), {1});
         EXPECT_EQ(symlink("elsewhere.dat", path.c_str()), 0);
         return TUniqueFd();
     },
     false},
    {"APipeNamedAsOurs", ".moneypatch-666.tmp",
     [](const std::string& path, const TempFolder&) {
         EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
         return TUniqueFd();
     },
     false},
    {"AFolderNamedAsOurs", ".moneypatch-444.tmp",
     [](const std::string& path, const TempFolder&) {
         EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
         return TUniqueFd();
     },
     false},
    {"AnotherUsersFile", ".moneypatch-555.tmp",
     [](const std::string& path, const TempFolder& folder) {
         PlainFile(path, folder);
         EXPECT_EQ(chown(path.c_str(), 12345, 12345), 0);
         return TUniqueFd();
     },
     false, true},
};

class LeftoverTest : public FileImagePosixTest,
                     public ::testing::WithParamInterface<TLeftoverCase> {};

TEST_P(LeftoverTest, TheNextSaveInTheFolderRemovesOnlyAnAbandonedFileOfOurs) {
    const TLeftoverCase& leftover = GetParam();
    if (leftover.NeedsRoot && geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    const std::string save = SaveWith500();
    const std::string path = Folder.File(leftover.Leftover);
    TUniqueFd held = leftover.Make(path, Folder);

    TFileImage image;
    image.LoadFromFile(save);
    image.SaveToFile(save);

    std::error_code error;
    EXPECT_EQ(!fs::exists(fs::symlink_status(PathFromUtf8(path), error)), leftover.Removed);
    // A link's target is never what goes.
    if (std::string_view(leftover.Name) == "ALinkNamedAsOurs") {
        EXPECT_EQ(ReadBytes(Folder.File("elsewhere.dat")), (Bytes{1}));
    }
}

INSTANTIATE_TEST_SUITE_P(Leftovers, LeftoverTest, ::testing::ValuesIn(LeftoverCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A run's own new file, named while it is written, is locked from the start: another run's
// clearing of the folder leaves it alone, whichever kind it is.
TEST_F(FileImagePosixTest, ARunsNewFileIsNeverTakenForAbandoned) {
    for (auto kind : {TTemporaryFile::TKind::Named, TTemporaryFile::TKind::Unnamed}) {
        TUniqueFd folder(::open(Folder.Path().c_str(), O_RDONLY | O_DIRECTORY));
        TTemporaryFile file(folder.Get(), kind, 0600);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file.Link());
        ASSERT_EQ(write(file.Get(), "new", 3), 3);
        TTemporaryFile::RemoveAbandoned(folder.Get());
        ASSERT_EQ(Folder.Entries().size(), 1u);
        EXPECT_TRUE(file.TakeFreeName("done.dat"));
        EXPECT_EQ(ReadBytes(Folder.File("done.dat")), (Bytes{'n', 'e', 'w'}));
        fs::remove(PathFromUtf8(Folder.File("done.dat")));
    }
}

} // namespace
