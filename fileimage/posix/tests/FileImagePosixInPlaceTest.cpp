// The save that writes into the file itself where only Linux forces it: a file mounted over
// its own name. A second name, on every system, is in fileimage/tests.
#include "FileImage.h"
#include "FileImagePosixFixture.h"
#include "PatchMoney.h"
#include "RaisedMessage.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

// `source` mounted over `target`, as a container mounts a single file from its host.
class TBindMount {
public:
    TBindMount(const std::string& source, const std::string& target) : Where(target) {
        Mounted = mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~TBindMount() {
        if (Mounted)
            umount2(Where.c_str(), MNT_DETACH);
    }
    TBindMount(const TBindMount&) = delete;
    TBindMount& operator=(const TBindMount&) = delete;
    bool Mounted = false;

private:
    std::string Where;
};

TEST_F(FileImagePosixTest, FileMountedOverItsOwnNameIsWrittenInto) {
    // Such a file cannot be renamed over; the save writes into it instead.
    const std::string host = SaveWith500("host.dat");
    const std::string path = Folder.File("save.dat");
    WriteBytes(path, {});
    TBindMount mounted(host, path);
    if (!mounted.Mounted)
        GTEST_SKIP() << "cannot bind-mount here (needs root): mounted-file case not run";

    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchImageBytes(image, 500));
    image.SaveToFile(path);
    EXPECT_EQ(ReadBytes(host)[10], 0xFF);
    EXPECT_EQ(ReadBytes(path), ReadBytes(host));
    EXPECT_EQ(Folder.Entries(), (std::vector<std::string>{"host.dat", "save.dat"}));
}

} // namespace
