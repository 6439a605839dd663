// Names outside ASCII reach a Windows console as the letters they are, not as the UTF-8 bytes
// read in the console's code page; a file gets the UTF-8 bytes themselves.
#include "StreamText.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

using namespace moneypatch::cli;
using namespace moneypatch::testing;

namespace {

const std::string Name = "Spielstand \xC3\xA4.sav"; // "Spielstand ä.sav" in UTF-8

// What a console shows of the bytes written to it. Bytes that are not UTF-8 (a name read in
// another code page, a sequence cut off) each show as U+FFFD rather than end the text there.
struct TConsoleCase {
    const char* Name;
    std::string Written;
    std::wstring Shown;
};

void PrintTo(const TConsoleCase& c, std::ostream* out) {
    *out << c.Name;
}

const TConsoleCase ConsoleCases[] = {
    {"LettersOfAName", Name, L"Spielstand \u00E4.sav"},
    {"ALatin1Byte", "Spielstand \xE4.sav", L"Spielstand \uFFFD.sav"},
    {"ASequenceCutOff", "Spielstand \xC3", L"Spielstand \uFFFD"},
};

class StreamTextConsole : public ::testing::TestWithParam<TConsoleCase> {};

TEST_P(StreamTextConsole, ShowsTheLetters) {
    const TConsoleCase& c = GetParam();
    // The test's own console where it has none; one it has already does as well.
    if (!AllocConsole()) {
        FreeConsole();
        AllocConsole();
    }
    // A screen of its own, so that nothing else written to the console is read back.
    const HANDLE screen =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "no console can be had here (error " << GetLastError() << ")";
    ASSERT_TRUE(SetConsoleActiveScreenBuffer(screen));
    // A code page of its own, which UTF-8 bytes written as they are would come out wrong in.
    SetConsoleOutputCP(437);
    // As a console gives a program its output: open for reading and writing.
    std::FILE* console = _wfopen(L"CONOUT$", L"r+");
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(WriteText(console, c.Written));
    std::fclose(console);

    // One cell more than the text, which stays blank: nothing more was shown.
    wchar_t shown[32] = {};
    const DWORD wanted = static_cast<DWORD>(c.Shown.size() + 1);
    ASSERT_LE(wanted, std::size(shown));
    DWORD read = 0;
    ASSERT_TRUE(ReadConsoleOutputCharacterW(screen, shown, wanted, {0, 0}, &read));
    EXPECT_EQ(std::wstring(shown, read), c.Shown + L" ");
    CloseHandle(screen);
}

INSTANTIATE_TEST_SUITE_P(Texts, StreamTextConsole, ::testing::ValuesIn(ConsoleCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(StreamText, AFileGetsUtf8) {
    TempFolder folder;
    const std::string path = folder.File("out.txt");
    std::FILE* file = _wfopen(PathFromUtf8(path).c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(WriteText(file, Name));
    std::fclose(file);
    const Bytes bytes = ReadBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), Name);
}

} // namespace
