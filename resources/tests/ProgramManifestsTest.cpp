// Both programs declare themselves long-path aware, so that Windows lets paths of MAX_PATH
// characters or more through even where a call gets the plain form.
#include "WideText.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {

// The manifest a program carries, read from its resources without running it.
std::string ManifestOf(const std::wstring& program) {
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module)
        return {};
    std::string manifest;
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        HGLOBAL loaded = LoadResource(module, found);
        if (const void* data = loaded ? LockResource(loaded) : nullptr)
            manifest.assign(static_cast<const char*>(data), SizeofResource(module, found));
    }
    FreeLibrary(module);
    return manifest;
}

TEST(ProgramManifests, BothProgramsAreLongPathAware) {
    wchar_t self[MAX_PATH];
    const std::wstring path(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
    const std::wstring folder = path.substr(0, path.find_last_of(L'\\') + 1);
    for (const wchar_t* program : {L"moneypatch.exe", L"Bramblecourt.exe"}) {
        SCOPED_TRACE(moneypatch::Utf8FromWide(program));
        if (GetFileAttributesW((folder + program).c_str()) == INVALID_FILE_ATTRIBUTES) {
            if (std::wstring(program) == L"Bramblecourt.exe")
                continue; // a build without the window
            FAIL() << "not built beside the tests";
        }
        const std::string manifest = ManifestOf(folder + program);
        EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                                "WindowsSettings\">true</longPathAware>"),
                  std::string::npos)
            << manifest;
    }
}

} // namespace
