// Paths past MAX_PATH and names near the 255-character limit of one name, through the
// load, the backup and the save alike, in the plain form a user types (no \\?\ prefix).
#include "Backup.h"
#include "FileImage.h"
#include "ImageBytes.h"
#include "PatchMoney.h"
#include "TempFolder.h"
#include "WindowsFiles.h"

#include <gtest/gtest.h>
#include <windows.h>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

const Bytes Original{0xF4, 0x01, 0, 0, 9};
const Bytes Patched{0xFF, 0xE0, 0xF5, 0x05, 9};

TEST(LongPaths, LoadBackupAndSave) {
    TempFolder folder;
    // The folder's own removal cannot walk the deep tree: it goes first, whatever happens.
    struct TDeepTrees {
        std::filesystem::path Root;
        ~TDeepTrees() {
            RemoveTree((Root / L"long").native());
            RemoveTree((Root / std::wstring(60, L'd')).native());
        }
    } deepTrees{folder.Path()};
    // Past MAX_PATH: folders of 60 characters until the save's path has about 320.
    std::filesystem::path deep = folder.Path();
    while (deep.native().size() < 300)
        deep /= std::wstring(60, L'd');
    const std::filesystem::path longName = folder.Path() / L"long";
    std::filesystem::create_directories(deep);
    std::filesystem::create_directory(longName);
    const std::string pastMaxPath = Utf8(deep / L"slot.sav");
    ASSERT_GT(pastMaxPath.size(), std::size_t{MAX_PATH});
    // A name of 250 characters, whose backup name has 254: no room for a longer
    // temporary name made from it.
    const std::string nearNameLimit = Utf8(longName / (std::wstring(246, L'n') + L".sav"));

    for (const std::string& path : {pastMaxPath, nearNameLimit}) {
        SCOPED_TRACE(path);
        WriteBytes(path, Original);
        TFileImage image;
        image.LoadFromFile(path);
        WriteBackup(path, path + ".bak", image);
        ASSERT_TRUE(PatchImageBytes(image, 500));
        image.SaveToFile(path);
        EXPECT_EQ(ReadBytes(path), Patched);
        EXPECT_EQ(ReadBytes(path + ".bak"), Original);
        const std::filesystem::path saved = PathFromUtf8(path);
        const std::string name = Utf8(saved.filename());
        EXPECT_EQ(EntriesThroughLongPath(saved.parent_path().native()),
                  (std::vector<std::string>{name, name + ".bak"}));
    }
}

} // namespace
