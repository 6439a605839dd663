// A save larger than all the memory the program may have is patched all the same: the image
// holds the file and its changed runs, never the whole file in memory.
#include "FileImage.h"
#include "PatchFileImage.h"
#include "TempFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

// More than the address space the child may have: no copy of it fits in memory.
constexpr off_t SaveSize = off_t{320} << 20;
constexpr std::size_t Block = std::size_t{1} << 20;
const Bytes Amount{0xF4, 0x01, 0x00, 0x00};
const Bytes Replacement{0xFF, 0xE0, 0xF5, 0x05};

struct TLargeCase {
    const char* Name;
    bool IntoTheFile; // the save has a second name
    // Besides one place inside a window of the pass, one across the edge between two and one at
    // the end, one in every so many bytes: more changes than a plan may join unchanged bytes for.
    off_t Every;
};

void PrintTo(const TLargeCase& c, std::ostream* os) {
    *os << c.Name;
}

std::vector<off_t> PlacesOf(const TLargeCase& c) {
    std::vector<off_t> places{4096, (off_t{128} << 10) - 2};
    for (off_t at = off_t{1} << 20; c.Every && at < SaveSize - (off_t{1} << 20); at += c.Every)
        places.push_back(at);
    places.push_back(SaveSize - 4);
    return places;
}

class LargeSave : public ::testing::TestWithParam<TLargeCase> {};

TEST_P(LargeSave, IsPatchedWithinLessMemoryThanItsSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit this test sets";
#endif
    const TLargeCase& c = GetParam();
    const std::vector<off_t> places = PlacesOf(c);
    TempFolder folder;
    const std::string path = folder.File("big.sav");
    // A pattern of its own in every mebibyte, so that a copy with any part missing or misplaced
    // shows.
    {
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        for (off_t at = 0; at < SaveSize; at += static_cast<off_t>(Block)) {
            const Bytes block = PatternBytes(Block, static_cast<std::uint32_t>(at >> 20));
            ASSERT_EQ(pwrite(fd, block.data(), Block, at), static_cast<ssize_t>(Block));
        }
        for (const off_t at : places)
            ASSERT_EQ(pwrite(fd, Amount.data(), 4, at), 4);
        close(fd);
    }
    if (c.IntoTheFile) {
        ASSERT_EQ(link(path.c_str(), folder.File("second-name.sav").c_str()), 0);
    }

    // In a child, so the address-space limit binds nothing else.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{256u << 20, 256u << 20};
        setrlimit(RLIMIT_AS, &limit);
        try {
            TFileImage image;
            image.LoadFromFile(path);
            const bool found = PatchMoney(image, 500);
            image.SaveToFile(path);
            _exit(found ? 0 : 2);
        } catch (...) {
            _exit(1);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // Every mebibyte as it was, but for the places.
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    struct stat info {};
    ASSERT_EQ(fstat(fd, &info), 0);
    EXPECT_EQ(info.st_size, SaveSize);
    EXPECT_EQ(info.st_nlink, c.IntoTheFile ? 2u : 1u);
    Bytes held(Block);
    auto place = places.begin();
    for (off_t at = 0; at < SaveSize; at += static_cast<off_t>(Block)) {
        Bytes wanted = PatternBytes(Block, static_cast<std::uint32_t>(at >> 20));
        for (; place != places.end() && *place < at + static_cast<off_t>(Block); ++place)
            std::copy(Replacement.begin(), Replacement.end(), wanted.begin() + (*place - at));
        ASSERT_EQ(pread(fd, held.data(), Block, at), static_cast<ssize_t>(Block));
        ASSERT_EQ(held, wanted) << "the mebibyte at " << at;
    }
    close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, LargeSave,
    ::testing::Values(TLargeCase{"ThroughANewFile", false, 0}, TLargeCase{"IntoTheFile", true, 0},
                      TLargeCase{"IntoTheFileChangedInEvery4000Bytes", true, 4000}),
    [](const ::testing::TestParamInfo<TLargeCase>& info) { return std::string(info.param.Name); });

} // namespace
