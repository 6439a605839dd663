// What only a POSIX system lets other programs do to a save between its load and its save:
// change its metadata alone, which is no reason to refuse. Each case both ways a save is
// written: through a new file, and into the file itself (which a second name forces). The
// changes every system shares are in fileimage/tests.
#include "Errors.h"
#include "FileImage.h"
#include "FileImagePosixFixture.h"
#include "PatchMoney.h"
#include "TemporaryFilePosix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace moneypatch;
using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

const Bytes Patched500 = {0xFF, 0xE0, 0xF5, 0x05};

struct TMetadataCase {
    const char* Name;
    const char* What;
    void (*Act)(const std::string& path);
};

const TMetadataCase MetadataCases[] = {
    {"TheModeSetAgain", "the mode set again",
     [](const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0640), 0); }},
    {"AnAttributeAddedByASyncTool", "an attribute added by a sync tool",
     [](const std::string& path) {
         ASSERT_EQ(setxattr(path.c_str(), "user.sync.state", "seen", 4, 0), 0);
     }},
};

void PrintTo(const TMetadataCase& c, std::ostream* os) {
    *os << c.What;
}

class FileImageMeanwhile : public FileImagePosixTest,
                           public ::testing::WithParamInterface<std::tuple<TMetadataCase, bool>> {};

TEST_P(FileImageMeanwhile, AChangeOfMetadataAloneIsNoReasonToRefuse) {
    const auto& [c, intoTheFile] = GetParam();
    const std::string path = Folder.File("save.dat");
    const std::string other = Folder.File("second-name.dat");
    const Bytes original = {0xF4, 0x01, 0, 0, 9, 9, 9, 9};
    WriteBytes(path, original);
    if (intoTheFile)
        fs::create_hard_link(PathFromUtf8(path), PathFromUtf8(other));
    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchImageBytes(image, 500));
    ASSERT_NO_FATAL_FAILURE(c.Act(path));

    EXPECT_NO_THROW(image.SaveToFile(path));
    Bytes expected = original;
    std::copy(Patched500.begin(), Patched500.end(), expected.begin());
    EXPECT_EQ(ReadBytes(path), expected);
    if (intoTheFile) {
        EXPECT_EQ(ReadBytes(other), expected) << "not written into the file itself";
    }
}

INSTANTIATE_TEST_SUITE_P(BothWays, FileImageMeanwhile,
                         ::testing::Combine(::testing::ValuesIn(MetadataCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<TMetadataCase, bool>>& info) {
                             return std::string(std::get<0>(info.param).Name) +
                                    (std::get<1>(info.param) ? "_IntoTheFile" : "_ThroughANewFile");
                         });

// A save that did not exist when the image was made is created with the mode any new file
// gets.
TEST_F(FileImagePosixTest, ANewSaveTakesTheModeTheUmaskGives) {
    TFileImage image;
    image.LoadFromFile(SaveWith500("source.dat"));
    const std::string path = Folder.File("new.dat");
    const mode_t old = umask(027);
    image.SaveToFile(path);
    umask(old);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(path), ReadBytes(Folder.File("source.dat")));
}

// A new file given a free name never takes one that is in use, whichever kind it is.
TEST_F(FileImagePosixTest, ANewFileNeverTakesANameInUse) {
    for (auto kind : {TTemporaryFile::TKind::Unnamed, TTemporaryFile::TKind::Named}) {
        const std::string taken = Folder.File("taken.dat");
        WriteBytes(taken, {1, 2, 3});
        TUniqueFd folder(::open(Folder.Path().c_str(), O_RDONLY | O_DIRECTORY));
        {
            TTemporaryFile file(folder.Get(), kind, 0600);
            ASSERT_TRUE(file);
            ASSERT_EQ(write(file.Get(), "new", 3), 3);
            EXPECT_FALSE(file.TakeFreeName("taken.dat"));
            EXPECT_EQ(errno, EEXIST);
            EXPECT_TRUE(file.TakeFreeName("free.dat"));
        }
        EXPECT_EQ(ReadBytes(taken), (Bytes{1, 2, 3}));
        EXPECT_EQ(ReadBytes(Folder.File("free.dat")), (Bytes{'n', 'e', 'w'}));
        EXPECT_EQ(Folder.Entries(), (std::vector<std::string>{"free.dat", "taken.dat"}));
        fs::remove(PathFromUtf8(Folder.File("free.dat")));
    }
}

} // namespace
