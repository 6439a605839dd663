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

constexpr off_t SaveSize = off_t{512} << 20;
// One place inside a window of the pass, one across the edge between two, one at the end.
constexpr off_t Places[] = {4096, (off_t{128} << 10) - 2, SaveSize - 4};

TEST(LargeSave, IsPatchedWithinLessMemoryThanItsSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit this test sets";
#endif
    TempFolder folder;
    const std::string path = folder.File("big.sav");
    const std::uint8_t amount[4] = {0xF4, 0x01, 0x00, 0x00};
    {
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, SaveSize), 0);
        for (const off_t at : Places)
            ASSERT_EQ(pwrite(fd, amount, 4, at), 4);
        close(fd);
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

    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    struct stat info {};
    ASSERT_EQ(fstat(fd, &info), 0);
    EXPECT_EQ(info.st_size, SaveSize);
    for (const off_t at : Places) {
        std::uint8_t held[4] = {};
        ASSERT_EQ(pread(fd, held, 4, at), 4);
        EXPECT_EQ(Bytes(held, held + 4), (Bytes{0xFF, 0xE0, 0xF5, 0x05})) << at;
    }
    close(fd);
}

} // namespace
