/*
 * Gives a test its own folder under the system's temporary one, and the means to fill and inspect
 * it. Paths travel as UTF-8 strings and become `fs::path` only at the file system calls, through
 * one pair of converters. The constructor and the helpers that read or write a file throw when
 * they fail, so a test does not run on with a broken setup.
 */
#include "TempFolder.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>

namespace moneypatch::testing {

namespace fs = std::filesystem;

fs::path PathFromUtf8(const std::string& path) {
    // Going through `u8string` makes the path read the bytes as UTF-8 on every system; a plain
    // `std::string` would be taken in the system's own narrow encoding.
    return fs::path(std::u8string(path.begin(), path.end()));
}

std::string Utf8(const fs::path& path) {
    auto text = path.u8string();
    return {text.begin(), text.end()};
}

TempFolder::TempFolder() {
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate =
            fs::temp_directory_path() / ("bramblecourt-test-" + std::to_string(seed()));
        // False means the folder already exists, perhaps from another run, so it is left alone and
        // another number is tried.
        if (fs::create_directory(candidate)) {
            Root = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Read-only files must be removable too.
    for (auto& entry : fs::recursive_directory_iterator(Root, ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(Root, ignored);
}

std::string TempFolder::File(const std::string& name) const {
    return Utf8(Root / PathFromUtf8(name));
}

std::vector<std::string> TempFolder::Entries() const {
    return EntriesIn(Root);
}

std::vector<std::string> EntriesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(folder))
        names.push_back(Utf8(entry.path().filename()));
    // A directory is listed in no particular order, and tests compare the result with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes PatternBytes(std::size_t size, std::uint32_t seed) {
    // The standard fixes this generator's output, so a seed gives the same bytes on every system,
    // and a shorter pattern is the beginning of a longer one with the same seed.
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(generator());
    return bytes;
}

} // namespace moneypatch::testing
