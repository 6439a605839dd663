// A load and a save over arbitrary bytes give back exactly those bytes.
#include "FileImage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string ScratchFile() {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/roundtrip-fuzz-" + std::to_string(getpid()) +
           ".sav";
}

std::string ReadAll(const std::string& path) {
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[65536];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.append(chunk, got);
        std::fclose(file);
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = ScratchFile();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);

    moneypatch::TFileImage image;
    image.LoadFromFile(path);
    std::string held(size, '\0');
    image.ReadAt({reinterpret_cast<std::uint8_t*>(held.data()), size}, 0);
    if (static_cast<std::size_t>(image.Size()) != size ||
        (size && std::memcmp(held.data(), data, size)))
        std::abort();
    image.SaveToFile(path);
    const std::string saved = ReadAll(path);
    if (saved.size() != size || (size && std::memcmp(saved.data(), data, size)))
        std::abort();
    std::remove(path.c_str());
    return 0;
}
