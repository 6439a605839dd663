/*
 * Removes files by path, but only while the path still leads to the file with the expected ID.
 * Remove tries at once and hands a file that cannot be removed yet to a background thread, which
 * tries again until the file is gone. That thread starts with the first such file, ends when its
 * list is empty and is started anew when needed. Guard covers the list and the flags the threads
 * share.
 */
#include "RemoveFileWindows.h"

#include "RetryWindows.h"
#include "UniqueHandle.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace moneypatch {
namespace {

struct TPending {
    std::wstring Path;
    TFileId Id;
};

// One try; true when the name no longer holds the file (removed now, gone, or another file
// under the name, which is not ours to remove).
bool TryRemove(const TPending& pending) {
    // Opens a link itself rather than what it points to, so the ID compared and the file deleted
    // are those of the name.
    TUniqueHandle file(CreateFileW(pending.Path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return true;
        SetLastError(error);
        return false;
    }
    const std::optional<TFileId> id = IdOf(file.Get());
    if (!id || !(*id == pending.Id))
        return true;
    // Deletes through the handle whose ID was just compared, so a file put under the name
    // meanwhile is not hit.
    return RemoveThroughHandle(file.Get());
}

class TLateRemovals {
public:
    // At exit the thread gets one more minute for what is left. Guard must be free before the
    // join, as Run needs it to finish.
    ~TLateRemovals() {
        std::unique_lock lock(Guard);
        Ending = true;
        Deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        Wake.notify_all();
        lock.unlock();
        if (Worker.joinable())
            Worker.join();
    }

    void Add(TPending pending) {
        std::lock_guard lock(Guard);
        Files.push_back(std::move(pending));
        if (!Running) {
            // The last thread has ended but is still joinable, and assigning over it would end the
            // program. Joining under Guard cannot block: Run clears Running as its last step
            // before giving Guard up.
            if (Worker.joinable())
                Worker.join();
            Running = true;
            Worker = std::thread([this] { Run(); });
        }
        Wake.notify_all();
    }

private:
    void Run() {
        std::unique_lock lock(Guard);
        while (!Files.empty()) {
            if (Ending && std::chrono::steady_clock::now() > Deadline)
                break;
            // Works on a copy with Guard released, so that a slow try does not hold up Add.
            std::vector<TPending> files = Files;
            lock.unlock();
            std::vector<bool> gone;
            for (const TPending& file : files)
                gone.push_back(TryRemove(file));
            lock.lock();
            // Add only appends meanwhile, so these indexes still fit Files. Going backwards keeps
            // them right: with 0 and 2 gone, 2 is erased first.
            for (std::size_t i = files.size(); i-- > 0;)
                if (gone[i])
                    Files.erase(Files.begin() + static_cast<std::ptrdiff_t>(i));
            if (!Files.empty())
                Wake.wait_for(lock, std::chrono::milliseconds(100));
        }
        Running = false;
    }

    std::mutex Guard;
    std::condition_variable Wake;
    std::vector<TPending> Files;
    std::thread Worker;
    bool Running = false;
    bool Ending = false;
    std::chrono::steady_clock::time_point Deadline;
};

TLateRemovals& Late() {
    static TLateRemovals removals;
    return removals;
}

} // namespace

// Windows deletes the file once its last handle closes; until then `remove` false takes the mark
// back. The handle needs DELETE access.
bool MarkForDeletion(HANDLE file, bool remove) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

bool RemoveThroughHandle(HANDLE file) {
    return RetryWhileHeld([&] { return MarkForDeletion(file, true); });
}

bool RemoveIfStill(const std::wstring& path, const TFileId& id) {
    const TPending pending{path, id};
    return RetryWhileHeld([&] { return TryRemove(pending); });
}

void RemoveWhenFree(const std::wstring& path, const TFileId& id) {
    Late().Add({path, id});
}

void Remove(const std::wstring& path, const TFileId& id) {
    if (!RemoveIfStill(path, id))
        RemoveWhenFree(path, id);
}

} // namespace moneypatch
