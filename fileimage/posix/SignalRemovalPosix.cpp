#include "SignalRemovalPosix.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace moneypatch {
namespace {

// What the handler reads: written whole before the folder is published, so that the handler,
// which may run at any moment, only ever sees a finished name.
struct TPendingName {
    std::atomic<int> Folder{-1};
    char Name[64] = {};
};

constexpr int Slots = 8;
TPendingName Pending[Slots];

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction Previous[sizeof Signals / sizeof Signals[0]];

int IndexOf(int signal) {
    for (int i = 0; i < static_cast<int>(std::size(Signals)); ++i)
        if (Signals[i] == signal)
            return i;
    return -1;
}

// Only calls that are safe in a signal handler.
void RemoveAndGoOn(int signal, siginfo_t* info, void* context) {
    // The interrupted code may go on, after a handler of the program's own: its errno stays.
    const int interrupted = errno;
    for (TPendingName& pending : Pending) {
        const int folder = pending.Folder.load(std::memory_order_acquire);
        if (folder >= 0)
            unlinkat(folder, pending.Name, 0);
    }
    const int index = IndexOf(signal);
    const struct sigaction& before = Previous[index];
    if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
        before.sa_sigaction(signal, info, context);
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN && before.sa_handler) {
        before.sa_handler(signal);
    } else {
        std::signal(signal, SIG_DFL);
        raise(signal);
    }
    errno = interrupted;
}

void InstallOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < static_cast<int>(std::size(Signals)); ++i) {
            struct sigaction current {};
            if (sigaction(Signals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
                continue; // ignored (nohup): it ends nothing, and stays ignored
            Previous[i] = current;
            struct sigaction ours {};
            ours.sa_sigaction = RemoveAndGoOn;
            ours.sa_flags = SA_SIGINFO | SA_RESTART;
            sigemptyset(&ours.sa_mask);
            sigaction(Signals[i], &ours, nullptr);
        }
    });
}

} // namespace

TRemovalOnSignal::TRemovalOnSignal(int folder, const std::string& name) {
    if (name.size() >= sizeof Pending[0].Name)
        return;
    InstallOnce();
    for (int i = 0; i < Slots; ++i) {
        int free = -1;
        // A slot is taken by writing -2 first, so that no two savers share it.
        if (!Pending[i].Folder.compare_exchange_strong(free, -2))
            continue;
        std::memcpy(Pending[i].Name, name.c_str(), name.size() + 1);
        Pending[i].Folder.store(folder, std::memory_order_release);
        Slot = i;
        return;
    }
}

TRemovalOnSignal::~TRemovalOnSignal() {
    if (Slot >= 0)
        Pending[Slot].Folder.store(-1, std::memory_order_release);
}

} // namespace moneypatch
