// A fresh folder for one test, removed with everything in it afterwards, plus helpers to
// write and read whole files in it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace moneypatch::testing {

using Bytes = std::vector<std::uint8_t>;

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return Root; }
    // The UTF-8 path of `name` inside the folder.
    std::string File(const std::string& name) const;
    // Names of everything in the folder, to show that nothing was left behind.
    std::vector<std::string> Entries() const;

private:
    std::filesystem::path Root;
};

std::filesystem::path PathFromUtf8(const std::string& path);
std::string Utf8(const std::filesystem::path& path);

// Names of everything in a folder, sorted.
std::vector<std::string> EntriesIn(const std::filesystem::path& folder);

void WriteBytes(const std::string& path, const Bytes& bytes);
Bytes ReadBytes(const std::string& path);
// `size` bytes of a fixed pseudo-random pattern.
Bytes PatternBytes(std::size_t size, std::uint32_t seed = 1);

} // namespace moneypatch::testing
