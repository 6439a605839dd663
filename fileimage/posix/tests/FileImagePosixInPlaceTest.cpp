// The save that writes into the file itself, where a new file could not stand in for it: a
// second name, a file mounted over its own name.
#include "FileImage.h"
#include "FileImagePosixFixture.h"
#include "PatchFileImage.h"
#include "RaisedMessage.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

// Saves `source`'s bytes over `path`, which has a second name, so that the save writes into
// the file itself.
void SaveOverLinkedFile(const std::string& source, const std::string& path,
                        const std::string& other) {
    TFileImage image;
    image.LoadFromFile(source);
    image.SaveToFile(path);
    EXPECT_TRUE(ReadBytes(path) == ReadBytes(source)) << "the file does not hold the image";
    EXPECT_TRUE(ReadBytes(other) == ReadBytes(source)) << "the second name sees other bytes";
}

TEST_F(FileImagePosixTest, WritingIntoTheFileItselfGivesItExactlyTheImage) {
    const std::string path = Folder.File("save.dat");
    const std::string other = Folder.File("second-name.dat");
    const std::string source = Folder.File("source.dat");
    WriteBytes(path, PatternBytes(3000, 7));
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    Bytes edges = PatternBytes(3000, 7);
    const Bytes longer = PatternBytes(5000, 9);
    edges.front() ^= 1, edges.back() ^= 1; // the widest range of one size
    // Larger than the chunk the comparison reads at a time, with changes more than a page
    // apart, one across the chunk boundary, and the last byte: several runs to write.
    const Bytes large = PatternBytes(3 << 20, 11);
    Bytes scattered = large;
    for (std::size_t at :
         {std::size_t{10}, std::size_t{10 + 5000}, (std::size_t{1} << 20) - 2,
          (std::size_t{1} << 20) + 1, (std::size_t{2} << 20) + 7, scattered.size() - 1})
        scattered[at] ^= 0x5A;
    const std::vector<Bytes> images = {
        edges,
        PatternBytes(3000, 7), // nothing changed
        PatternBytes(1200, 8), // shorter
        longer,
        Bytes(longer.begin(), longer.begin() + 4000), // shorter, with the same head
        large,
        scattered,
        {},
    };
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        WriteBytes(source, images[i]);
        SaveOverLinkedFile(source, path, other);
    }
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(Folder.Entries(),
              (std::vector<std::string>{"save.dat", "second-name.dat", "source.dat"}));
}

// `source` mounted over `target`, as a container mounts a single file from its host.
class BindMount {
public:
    BindMount(const std::string& source, const std::string& target) : Where(target) {
        Mounted = mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~BindMount() {
        if (Mounted)
            umount2(Where.c_str(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    bool Mounted = false;

private:
    std::string Where;
};

TEST_F(FileImagePosixTest, FileMountedOverItsOwnNameIsWrittenInto) {
    // Such a file cannot be renamed over; the save writes into it instead.
    const std::string host = SaveWith500("host.dat");
    const std::string path = Folder.File("save.dat");
    WriteBytes(path, {});
    BindMount mounted(host, path);
    if (!mounted.Mounted)
        GTEST_SKIP() << "cannot bind-mount here (needs root): mounted-file case not run";

    TFileImage image;
    image.LoadFromFile(path);
    ASSERT_TRUE(PatchMoney(image, 500));
    image.SaveToFile(path);
    EXPECT_EQ(ReadBytes(host)[10], 0xFF);
    EXPECT_EQ(ReadBytes(path), ReadBytes(host));
    EXPECT_EQ(Folder.Entries(), (std::vector<std::string>{"host.dat", "save.dat"}));
}

} // namespace
