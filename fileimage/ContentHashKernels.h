// XXH3 compiled twice on x86: for any processor, and for those with AVX2, where it runs at
// several times the speed. Each kernel keeps to its own translation unit and to plain C
// types, so that no code built for AVX2 can be shared with the rest of the program.
#pragma once

#include <cstddef>
#include <cstdint>

namespace moneypatch::hash {

struct TKernel {
    void* (*Create)();
    void (*Destroy)(void* state);
    void (*Add)(void* state, const void* data, std::size_t size);
    std::uint64_t (*Value)(const void* state);
    std::uint64_t (*Whole)(const void* data, std::size_t size);
};

extern const TKernel Portable;
#ifdef MONEYPATCH_HASH_AVX2
extern const TKernel Avx2;
#endif

} // namespace moneypatch::hash
