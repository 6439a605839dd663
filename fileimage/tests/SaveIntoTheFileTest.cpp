// The save that writes into the file itself, where a new file could not stand in for it
// because the file has a second name: the file ends up holding exactly the image, whatever its
// size, stays the same file, and leaves nothing beside it. On every system.
#include "Errors.h"
#include "FileImage.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace moneypatch;
using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

struct TImageCase {
    const char* Name;
    Bytes File;
    Bytes Image;
};

void PrintTo(const TImageCase& c, std::ostream* os) {
    *os << c.Name;
}

const Bytes Held = PatternBytes(3000, 7);
const Bytes Large = PatternBytes(3 * MiB, 11);

Bytes Flipped(Bytes bytes, std::initializer_list<std::size_t> at) {
    for (std::size_t i : at)
        bytes[i] ^= 0x5A;
    return bytes;
}

Bytes Head(const Bytes& bytes, std::size_t size) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// Larger than the chunk the comparison reads at a time, with changes more than a page apart,
// two across a chunk boundary, and the last byte: several runs to write.
Bytes Scattered() {
    return Flipped(Large, {10, 10 + 5000, MiB - 2, MiB + 1, 2 * MiB + 7, 3 * MiB - 1});
}

const TImageCase ImageCases[] = {
    {"TheFirstAndTheLastByte", Held, Flipped(Held, {0, 2999})},
    {"NothingChanged", Held, Held},
    {"Shorter", Held, PatternBytes(1200, 8)},
    {"Longer", Held, PatternBytes(5000, 9)},
    {"ShorterWithTheSameHead", Held, Head(Held, 2000)},
    {"LongerWithTheSameHead", Held,
     [] {
         Bytes longer = Held;
         longer.resize(4000, 0x33);
         return longer;
     }()},
    {"ALargeFileGrown", Held, Large},
    {"ALargeFileChangedHereAndThere", Large, Scattered()},
    {"Emptied", Held, {}},
};

class SaveIntoTheFile : public ::testing::TestWithParam<TImageCase> {};

TEST_P(SaveIntoTheFile, GivesItExactlyTheImage) {
    TempFolder folder;
    TempFolder other;
    const std::string path = folder.File("save.dat");
    const std::string secondName = other.File("second-name.dat");
    WriteBytes(path, GetParam().File);
    fs::create_hard_link(PathFromUtf8(path), PathFromUtf8(secondName));
    const std::string source = other.File("source.dat");
    WriteBytes(source, GetParam().Image);

    TFileImage image;
    image.LoadFromFile(source);
    image.SaveToFile(path);
    EXPECT_TRUE(ReadBytes(path) == GetParam().Image) << "the file does not hold the image";
    EXPECT_TRUE(fs::equivalent(PathFromUtf8(path), PathFromUtf8(secondName)))
        << "not the same file any more";
    EXPECT_TRUE(ReadBytes(secondName) == GetParam().Image) << "the second name sees other bytes";
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"save.dat"});
}

INSTANTIATE_TEST_SUITE_P(Images, SaveIntoTheFile, ::testing::ValuesIn(ImageCases),
                         [](const ::testing::TestParamInfo<TImageCase>& info) {
                             return std::string(info.param.Name);
                         });

// The file the image was loaded from, rewritten by another program before the image is saved
// into the other file: its bytes are not the image's, and writing them where the image changes
// nothing would save another program's bytes as ours. Nothing is written.
TEST(SaveIntoTheFileFromAnother, RefusesAnImageWhoseFileWasRewritten) {
    TempFolder folder;
    TempFolder other;
    const std::string path = folder.File("save.dat");
    fs::path secondName = PathFromUtf8(other.File("second-name.dat"));
    WriteBytes(path, Held);
    fs::create_hard_link(PathFromUtf8(path), secondName);
    const std::string source = other.File("source.dat");
    WriteBytes(source, Large);

    TFileImage image;
    image.LoadFromFile(source);
    const std::uint8_t changed = 0x42;
    image.Change(0, {&changed, 1});
    WriteBytes(source, Flipped(Large, {MiB}));
    EXPECT_THROW(image.SaveToFile(path), EFCreateError);
    EXPECT_EQ(ReadBytes(path), Held);
}

} // namespace
