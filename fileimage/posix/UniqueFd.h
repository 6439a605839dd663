// Owns a POSIX file descriptor and closes it when it goes out of scope.
#pragma once

#include <unistd.h>
#include <utility>

namespace moneypatch {

class TUniqueFd {
public:
    TUniqueFd() = default;
    explicit TUniqueFd(int fd) : Fd(fd) {}
    TUniqueFd(TUniqueFd&& other) noexcept : Fd(std::exchange(other.Fd, -1)) {}
    TUniqueFd& operator=(TUniqueFd&& other) noexcept {
        Reset(std::exchange(other.Fd, -1));
        return *this;
    }
    ~TUniqueFd() { Reset(); }

    int Get() const { return Fd; }
    explicit operator bool() const { return Fd >= 0; }
    // Hands the descriptor on to a new owner.
    int Release() { return std::exchange(Fd, -1); }
    void Reset(int fd = -1) {
        if (Fd >= 0)
            ::close(Fd);
        Fd = fd;
    }

private:
    int Fd = -1;
};

} // namespace moneypatch
