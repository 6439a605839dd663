#include "Errors.h"
#include "FileImage.h"
#include "UniqueHandle.h"
#include "WideText.h"

#include <algorithm>
#include <random>

namespace moneypatch {
namespace {

// ReadFile and WriteFile move at most a DWORD's worth per call; large chunks keep calls few.
constexpr DWORD Chunk = 1u << 30;

std::size_t ReadFully(HANDLE file, std::uint8_t* buffer, std::size_t size, bool& failed) {
    std::size_t done = 0;
    failed = false;
    while (done < size) {
        DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, Chunk)), got = 0;
        if (!ReadFile(file, buffer + done, want, &got, nullptr)) {
            failed = true;
            break;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

bool WriteFully(HANDLE file, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, Chunk)), put = 0;
        if (!WriteFile(file, bytes.data() + done, want, &put, nullptr) || put == 0)
            return false;
        done += put;
    }
    return true;
}

// A new file beside the original, opened by us alone, removed again unless it is moved
// over the original.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::wstring& target) {
        std::random_device seed;
        for (int attempt = 0; attempt < 16 && !File; ++attempt) {
            Name = target + L".~" + std::to_wstring(seed()) + L".tmp";
            File = UniqueHandle(CreateFileW(Name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!File && GetLastError() != ERROR_FILE_EXISTS)
                break;
        }
        if (!File)
            Name.clear();
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        File.Reset();
        if (!Name.empty())
            DeleteFileW(Name.c_str());
    }

    explicit operator bool() const { return static_cast<bool>(File); }
    HANDLE Get() const { return File.Get(); }

    void SetAttributes(DWORD attributes) {
        FILE_BASIC_INFO basic{};
        if (GetFileInformationByHandleEx(File.Get(), FileBasicInfo, &basic, sizeof basic)) {
            basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
            SetFileInformationByHandle(File.Get(), FileBasicInfo, &basic, sizeof basic);
        }
    }

    bool MoveOver(const std::wstring& target) {
        File.Reset();
        if (!MoveFileExW(Name.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return false;
        Name.clear();
        return true;
    }

private:
    std::wstring Name;
    UniqueHandle File;
};

} // namespace

void TFileImage::LoadFromFile(const std::string& path) {
    Buffer.Allocate(0);
    // Others may read meanwhile, nobody may write.
    UniqueHandle file(CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || GetFileType(file.Get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.Get(), &size))
        RaiseCannotOpen(path);
    if (size.QuadPart > MaxImageSize)
        throw EFOpenError(FormatErrorMessage(SFTooLarge, path));

    const auto length = static_cast<std::size_t>(size.QuadPart);
    Buffer.Allocate(length);
    bool failed = false;
    std::size_t got = ReadFully(file.Get(), Buffer.Bytes().data(), length, failed);
    std::uint8_t extra = 0;
    bool extraFailed = false;
    if (failed || got != length || ReadFully(file.Get(), &extra, 1, extraFailed) != 0) {
        Buffer.Allocate(0);
        throw EReadError(std::string(SReadError));
    }
}

void TFileImage::SaveToFile(const std::string& path) const {
    const std::wstring target = WideFromUtf8(path);
    // Checked as well as refused by the open below: a privileged caller could open a
    // read-only file for writing all the same.
    DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        RaiseCannotCreate(path);
    // Opening the original for writing, shared with nobody, proves it is neither read-only
    // nor held open elsewhere, and keeps it so until it is replaced (deletion is allowed so
    // that the replacement can take its place).
    UniqueHandle original(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!original) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            RaiseCannotCreate(path);
    } else if (GetFileType(original.Get()) != FILE_TYPE_DISK) {
        RaiseCannotCreate(path);
    }

    TemporaryFile temporary(target);
    if (!temporary)
        RaiseCannotCreate(path);
    if (!WriteFully(temporary.Get(), Buffer.Bytes()) || !FlushFileBuffers(temporary.Get()))
        throw EWriteError(std::string(SWriteError));
    // The new file takes over the original's hidden, system and archive marks.
    if (attributes != INVALID_FILE_ATTRIBUTES)
        temporary.SetAttributes(
            attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
    original.Reset();
    if (!temporary.MoveOver(target))
        RaiseCannotCreate(path);
}

} // namespace moneypatch
