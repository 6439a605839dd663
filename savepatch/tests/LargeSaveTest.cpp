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

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

// More than the address space the child may have: no copy of it fits in memory.
constexpr off_t SaveSize = off_t{320} << 20;
constexpr std::size_t Block = std::size_t{1} << 20;
// One place inside a window of the pass, one across the edge between two, one at the end.
constexpr off_t Places[] = {4096, (off_t{128} << 10) - 2, SaveSize - 4};
const Bytes Amount{0xF4, 0x01, 0x00, 0x00};
const Bytes Replacement{0xFF, 0xE0, 0xF5, 0x05};

// Writes `value` at each of the places.
void PutPlaces(int fd, const Bytes& value) {
    for (const off_t at : Places)
        ASSERT_EQ(pwrite(fd, value.data(), 4, at), 4);
}

// Through a new file, and into the file itself where it has a second name.
class LargeSave : public ::testing::TestWithParam<bool> {};

TEST_P(LargeSave, IsPatchedWithinLessMemoryThanItsSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit this test sets";
#endif
    const bool intoTheFile = GetParam();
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
        PutPlaces(fd, Amount);
        close(fd);
    }
    if (intoTheFile) {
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
    EXPECT_EQ(info.st_nlink, intoTheFile ? 2u : 1u);
    Bytes held(Block);
    for (off_t at = 0; at < SaveSize; at += static_cast<off_t>(Block)) {
        Bytes wanted = PatternBytes(Block, static_cast<std::uint32_t>(at >> 20));
        for (const off_t place : Places)
            if (place >= at && place < at + static_cast<off_t>(Block))
                std::copy(Replacement.begin(), Replacement.end(), wanted.begin() + (place - at));
        ASSERT_EQ(pread(fd, held.data(), Block, at), static_cast<ssize_t>(Block));
        ASSERT_EQ(held, wanted) << "the mebibyte at " << at;
    }
    close(fd);
}

INSTANTIATE_TEST_SUITE_P(BothWays, LargeSave, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "IntoTheFile" : "ThroughANewFile");
});

} // namespace
