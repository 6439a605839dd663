#include "PatchMoneyX86.h"

#ifdef MONEYPATCH_X86
#include <immintrin.h>

#include <vector>

namespace moneypatch::pass {
namespace {

void Broadcast(const std::uint8_t (&bytes)[4], __m128i (&b)[4]) {
    for (int k = 0; k < 4; ++k)
        b[k] = _mm_set1_epi8(static_cast<char>(bytes[k]));
}

// Which of the 16 offsets from `at` hold the four bytes broadcast in `b`.
std::uint64_t Matches16(const std::uint8_t* at, const __m128i (&b)[4]) {
    auto load = [&](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k)); };
    __m128i all =
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(load(0), b[0]), _mm_cmpeq_epi8(load(1), b[1])),
                      _mm_and_si128(_mm_cmpeq_epi8(load(2), b[2]), _mm_cmpeq_epi8(load(3), b[3])));
    return static_cast<unsigned>(_mm_movemask_epi8(all));
}

__attribute__((target("avx2"))) void Broadcast(const std::uint8_t (&bytes)[4], __m256i (&b)[4]) {
    for (int k = 0; k < 4; ++k)
        b[k] = _mm256_set1_epi8(static_cast<char>(bytes[k]));
}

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

// The four bytes of each older save's amount, broadcast once per pass: SSE2 takes several
// instructions for each. (AVX2 broadcasts a byte in one, and its 32-byte alignment is more
// than a vector's allocation promises everywhere.)
struct TBroadcast128 {
    __m128i B[4];
};

template <class TRule> std::vector<TBroadcast128> BroadcastOlder(const TPass<TRule>& pass) {
    std::vector<TBroadcast128> broadcasts;
    if constexpr (TRule::Narrows) {
        for (const TNarrowing::TOlder& older : pass.Rule.OlderSaves()) {
            broadcasts.emplace_back();
            Broadcast(older.Bytes, broadcasts.back().B);
        }
    }
    return broadcasts;
}

} // namespace

// The first block of 16 offsets from p with a match, or the end. Not inlined: a search with
// no call in it keeps the broadcast bytes in registers, where a loop that also pushes
// offsets onto a list would reload them for every block.
struct TFound16 {
    std::size_t At;
    std::uint64_t Mask;
};
__attribute__((noinline)) TFound16 NextMatches16(const std::uint8_t* data, std::size_t size,
                                                 std::size_t p, const __m128i (&b)[4]) {
    for (; p + 16 + 3 <= size; p += 16) {
        if (const std::uint64_t mask = Matches16(data + p, b))
            return {p, mask};
    }
    return {p, 0};
}

template <class TRule> void ScanSse2(TPass<TRule>& pass) {
    __m128i b[4];
    Broadcast(pass.Pattern.Bytes, b);
    std::size_t p = 0;
    if constexpr (TRule::Narrows) {
        const auto older = BroadcastOlder(pass);
        const auto saves = pass.Rule.OlderSaves();
        for (;; p += 16) {
            const TFound16 found = NextMatches16(pass.Data, pass.Size, p, b);
            p = found.At;
            if (!found.Mask)
                break;
            // Which of these offsets every older save holds its amount at.
            std::uint64_t held = 0xFFFF;
            for (std::size_t k = 0; k < saves.size(); ++k)
                held &= saves[k].Size >= p + 16 + 3 ? Matches16(saves[k].Data + p, older[k].B)
                                                    : saves[k].HoldsOneByOne(p, 16);
            pass.template Block<16>(p, found.Mask, held);
        }
    } else {
        for (; p + 16 + 3 <= pass.Size; p += 16) {
            if (const std::uint64_t mask = Matches16(pass.Data + p, b))
                pass.template Block<16>(p, mask);
        }
    }
    pass.FinishFrom(p);
}

template <class TRule> __attribute__((target("avx2"))) void ScanAvx2(TPass<TRule>& pass) {
    __m256i b[4];
    Broadcast(pass.Pattern.Bytes, b);
    std::size_t p = 0;
    for (; p + 128 + 3 <= pass.Size; p += 128) {
        // A cheap first look: the first two bytes of the pattern, 128 offsets at once. Only
        // where they turn up is the full comparison made.
        if (!MayMatch128(pass.Data + p, b))
            continue;
        for (std::size_t half = p; half < p + 128; half += 64) {
            std::uint64_t mask = Matches32(pass.Data + half, b) |
                                 std::uint64_t{Matches32(pass.Data + half + 32, b)} << 32;
            if (!mask)
                continue;
            if constexpr (TRule::Narrows) {
                std::uint64_t held = ~std::uint64_t{0};
                const auto saves = pass.Rule.OlderSaves();
                for (const TNarrowing::TOlder& save : saves) {
                    if (save.Size < half + 64 + 3) {
                        held &= save.HoldsOneByOne(half, 64);
                        continue;
                    }
                    __m256i ob[4];
                    Broadcast(save.Bytes, ob);
                    held &= Matches32(save.Data + half, ob) |
                            std::uint64_t{Matches32(save.Data + half + 32, ob)} << 32;
                }
                pass.template Block<64>(half, mask, held);
            } else {
                pass.template Block<64>(half, mask);
            }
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
