// What only Windows lets other programs do to a save between its load and its save: set its
// attributes again, a change of metadata alone, which is no reason to refuse. Both ways of
// writing. The changes every system shares are in fileimage/tests.
#include "FileImage.h"
#include "ImageBytes.h"
#include "PatchMoney.h"
#include "TempFolder.h"
#include "WideText.h"

#include <gtest/gtest.h>
#include <windows.h>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

const Bytes Original{0xF4, 0x01, 0, 0, 9};
const Bytes Patched{0xFF, 0xE0, 0xF5, 0x05, 9};

class ChangedSinceLoad : public ::testing::TestWithParam<bool> {};

TEST_P(ChangedSinceLoad, AttributesSetAgainAreNoReasonToRefuse) {
    const bool secondLink = GetParam();
    TempFolder folder;
    TempFolder other;
    const std::string path = folder.File("slot.sav");
    WriteBytes(path, Original);
    if (secondLink) {
        ASSERT_TRUE(CreateHardLinkW(WideFromUtf8(other.File("link.sav")).c_str(),
                                    WideFromUtf8(path).c_str(), nullptr));
    }
    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchImageBytes(image, 500));
    const std::wstring wide = WideFromUtf8(path);
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_ARCHIVE));
    image.SaveToFile(path);
    EXPECT_EQ(ReadBytes(path), Patched);
    if (secondLink) {
        EXPECT_EQ(ReadBytes(other.File("link.sav")), Patched);
    }
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"slot.sav"});
}

INSTANTIATE_TEST_SUITE_P(BothWays, ChangedSinceLoad, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "IntoTheFile" : "ThroughANewFile";
                         });

} // namespace
