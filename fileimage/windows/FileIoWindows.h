// Whole reads and writes through a Windows file handle, the open file the save's rules work
// with, and the paths a save works with.
#pragma once

#include "FileStateWindows.h"
#include "SystemFile.h"
#include "UniqueHandle.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <windows.h>

namespace moneypatch {

// Writes all of `bytes` at the current position; false on an error.
bool WriteFully(HANDLE file, std::span<const std::uint8_t> bytes);

// The system's words for an error code, without the closing full stop.
std::string SystemReason(DWORD error);

class TOpenFile final : public TSystemFile {
public:
    explicit TOpenFile(TUniqueHandle file) : File(std::move(file)) {}
    // The file opened at `place` (\\?\ form), to be opened there again once let go.
    TOpenFile(TUniqueHandle file, std::wstring place)
        : File(std::move(file)), Place(std::move(place)) {}
    // The file open as `file`, which stays its owner's to close.
    static TOpenFile Borrowing(HANDLE file) { return TOpenFile(file); }
    HANDLE Get() const { return Borrowed ? Borrowed : File.Get(); }
    // For a replace, which closes the original's handle once the original is gone.
    TUniqueHandle& Handle() { return File; }

    std::optional<std::size_t> ReadAt(std::span<std::uint8_t> buffer,
                                      std::int64_t offset) const override;
    bool WriteAt(std::span<const std::uint8_t> bytes, std::int64_t offset) override;
    bool Resize(std::int64_t size) override;
    bool Sync() override;
    bool SetModifiedNow() override;
    std::optional<TFileState> State() const override;
    // Lets go of the handle altogether: any handle of ours would keep another program from
    // deleting the file or renaming a file over it. Each later read opens the file again where
    // it was, and reads only while it is still the same file.
    bool LetOthersWrite() override;
    // Neither is offered by the file systems saves live on here: the bytes are copied.
    bool CloneFrom(const TSystemFile& source) override;
    bool CopyFrom(const TSystemFile& source, std::int64_t size) override;

private:
    explicit TOpenFile(HANDLE file) : Borrowed(file) {}

    // The handle while it is held: opened again for the moment of one call once let go.
    TUniqueHandle Opened() const;

    TUniqueHandle File;
    HANDLE Borrowed = nullptr;
    // Where the file is, and which file it is, once its handle was let go.
    std::wstring Place;
    std::optional<TFileId> Id;
};

// `path` made absolute and given the \\?\ prefix, so that no later step meets MAX_PATH;
// empty when it cannot be made absolute.
std::wstring ExtendedPath(const std::wstring& path);
// Where an open file really is (a symbolic link resolved), in the \\?\ form; empty on failure.
std::wstring FinalPathOf(HANDLE file);
// Everything before the last backslash of a \\?\ path.
std::wstring WideFolderOf(const std::wstring& path);

} // namespace moneypatch
