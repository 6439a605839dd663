#include "PatchMoneyX86.h"

#ifdef MONEYPATCH_X86
#include <immintrin.h>

namespace moneypatch::pass {
namespace {

// Which of the 32 offsets from `at` hold the pattern whose bytes are broadcast in `b`.
__attribute__((target("avx2"))) std::uint32_t Matches32(const std::uint8_t* at,
                                                        const __m256i (&b)[4]) {
    const auto* v = reinterpret_cast<const __m256i*>(at);
    __m256i all = _mm256_and_si256(
        _mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_loadu_si256(v), b[0]),
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1)), b[1])),
        _mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2)), b[2]),
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 3)), b[3])));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(all));
}

// Whether any of the 128 offsets from `at` starts with the pattern's first two bytes.
__attribute__((target("avx2"))) bool MayMatch128(const std::uint8_t* at, const __m256i (&b)[4]) {
    __m256i any = _mm256_setzero_si256();
    for (int k = 0; k < 128; k += 32) {
        __m256i first =
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + k)), b[0]);
        __m256i second = _mm256_cmpeq_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + k + 1)), b[1]);
        any = _mm256_or_si256(any, _mm256_and_si256(first, second));
    }
    return !_mm256_testz_si256(any, any);
}

} // namespace

template <class TRule> void ScanSse2(TPass<TRule>& pass) {
    const __m128i b0 = _mm_set1_epi8(static_cast<char>(pass.Pattern.Bytes[0]));
    const __m128i b1 = _mm_set1_epi8(static_cast<char>(pass.Pattern.Bytes[1]));
    const __m128i b2 = _mm_set1_epi8(static_cast<char>(pass.Pattern.Bytes[2]));
    const __m128i b3 = _mm_set1_epi8(static_cast<char>(pass.Pattern.Bytes[3]));
    std::size_t p = 0;
    for (; p + 16 + 3 <= pass.Size; p += 16) {
        const std::uint8_t* at = pass.Data + p;
        auto load = [&](int k) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k));
        };
        __m128i all =
            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(load(0), b0), _mm_cmpeq_epi8(load(1), b1)),
                          _mm_and_si128(_mm_cmpeq_epi8(load(2), b2), _mm_cmpeq_epi8(load(3), b3)));
        if (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(all)))
            pass.template Block<16>(p, mask);
    }
    pass.FinishFrom(p);
}

template <class TRule> __attribute__((target("avx2"))) void ScanAvx2(TPass<TRule>& pass) {
    const __m256i b[4] = {_mm256_set1_epi8(static_cast<char>(pass.Pattern.Bytes[0])),
                          _mm256_set1_epi8(static_cast<char>(pass.Pattern.Bytes[1])),
                          _mm256_set1_epi8(static_cast<char>(pass.Pattern.Bytes[2])),
                          _mm256_set1_epi8(static_cast<char>(pass.Pattern.Bytes[3]))};
    std::size_t p = 0;
    for (; p + 128 + 3 <= pass.Size; p += 128) {
        // A cheap first look: the first two bytes of the pattern, 128 offsets at once. Only
        // where they turn up is the full comparison made.
        if (!MayMatch128(pass.Data + p, b))
            continue;
        for (std::size_t half = p; half < p + 128; half += 64) {
            std::uint64_t mask = Matches32(pass.Data + half, b) |
                                 std::uint64_t{Matches32(pass.Data + half + 32, b)} << 32;
            if (mask)
                pass.template Block<64>(half, mask);
        }
    }
    pass.FinishFrom(p);
}

bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

template void ScanSse2(TPass<TReplaceEvery>&);
template void ScanSse2(TPass<TReplaceEveryCountingRuns>&);
template void ScanSse2(TPass<TNarrowing>&);
template void ScanAvx2(TPass<TReplaceEvery>&);
template void ScanAvx2(TPass<TReplaceEveryCountingRuns>&);
template void ScanAvx2(TPass<TNarrowing>&);

} // namespace moneypatch::pass
#endif
