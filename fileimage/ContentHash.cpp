/*
 * Streams bytes through one of two hash kernels, the AVX2 one being picked only where it is built
 * in and the processor supports it. Each hasher keeps the kernel it started with, so its opaque
 * state returns to the functions that made it, up to the destructor that frees it.
 */
#include "ContentHash.h"

#include "ContentHashKernels.h"

#include <new>

namespace moneypatch {
namespace {

const hash::TKernel& Kernel() {
#ifdef MONEYPATCH_HASH_AVX2
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    if (avx2)
        return hash::Avx2;
#endif
    return hash::Portable;
}

} // namespace

struct TContentHash::TState {
    const hash::TKernel& Kernel;
    void* Xxh;
};

TContentHash::TContentHash() : State(std::make_unique<TState>(TState{Kernel(), nullptr})) {
    State->Xxh = State->Kernel.Create();
    // The destructor does not run after a throwing constructor, so Destroy is not handed this
    // null.
    if (!State->Xxh)
        throw std::bad_alloc();
}

TContentHash::~TContentHash() {
    State->Kernel.Destroy(State->Xxh);
}

void TContentHash::Add(std::span<const std::uint8_t> bytes) {
    State->Kernel.Add(State->Xxh, bytes.data(), bytes.size());
}

std::uint64_t TContentHash::Value() const {
    return State->Kernel.Value(State->Xxh);
}

std::uint64_t ContentHashOf(std::span<const std::uint8_t> bytes) {
    return Kernel().Whole(bytes.data(), bytes.size());
}

} // namespace moneypatch
