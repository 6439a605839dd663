// A file in memory for the rules over an open file: the writes and syncs a rule picks fail
// (counted from 1), or every read.
#pragma once

#include "SystemFile.h"
#include "TempFolder.h"
#include "WriteIntoOriginal.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace moneypatch::testing {

class TScriptedFile final : public TSystemFile {
public:
    explicit TScriptedFile(Bytes bytes) : Held(std::move(bytes)) {}

    // Reads like a real file at its end: a short count, or 0 at or past the end, is a success, and
    // only `FailReads` gives no value. With 8 bytes held, 4 asked for at offset 6 return 2.
    std::optional<std::size_t> ReadAt(std::span<std::uint8_t> buffer,
                                      std::int64_t offset) const override {
        if (FailReads)
            return std::nullopt;
        const auto at = std::min(static_cast<std::size_t>(offset), Held.size());
        const std::size_t size = std::min(buffer.size(), Held.size() - at);
        std::copy_n(Held.begin() + static_cast<std::ptrdiff_t>(at), size, buffer.begin());
        return size;
    }
    // A write picked to fail is counted but leaves `Held` and `Written` as they were, so a test
    // sees just the bytes of the writes before it.
    bool WriteAt(std::span<const std::uint8_t> bytes, std::int64_t offset) override {
        ++Writes;
        if (WriteFails && WriteFails(Writes))
            return false;
        const auto at = static_cast<std::size_t>(offset);
        // A write past the end fills the gap with zeros.
        if (Held.size() < at + bytes.size())
            Held.resize(at + bytes.size());
        std::copy(bytes.begin(), bytes.end(), Held.begin() + static_cast<std::ptrdiff_t>(at));
        // Kept in the order written, the end exclusive: 3 bytes at offset 10 are recorded as 10 to
        // 13.
        Written.push_back({at, at + bytes.size()});
        return true;
    }
    bool Resize(std::int64_t size) override {
        // Unlike `Writes`, this count moves only while a `ResizeFails` is set, because the test
        // before it cuts the expression short; `Syncs` works the same way.
        if (ResizeFails && ResizeFails(++Resizes))
            return false;
        Held.resize(static_cast<std::size_t>(size));
        return true;
    }
    bool Sync() override { return !(SyncFails && SyncFails(++Syncs)); }
    bool SetModifiedNow() override { return true; }
    std::optional<TFileState> State() const override { return std::nullopt; }
    bool LetOthersWrite() override { return true; }
    bool CloneFrom(const TSystemFile&) override { return false; }
    bool CopyFrom(const TSystemFile&, std::int64_t) override { return false; }

    Bytes Held;
    std::vector<TRun> Written;
    int Writes = 0, Syncs = 0, Resizes = 0;
    std::function<bool(int)> WriteFails, SyncFails, ResizeFails;
    bool FailReads = false;
};

} // namespace moneypatch::testing
