#include "PatchMoney.h"

#include "FileImage.h"
#include "PatchMoneyScans.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#define MONEYPATCH_X86 1
#include <immintrin.h>
#endif

// The pass is exactly the one-offset-at-a-time loop: every offset, in order, judged on the
// bytes as they stand after the replacements before it. It runs fast by finding the next
// offset whose current bytes match with vector compares, many offsets at once.
//
// Why that is exact: a replacement at q changes bytes q..q+3 only, so a match computed for
// an offset q+4 or later is still true afterwards. Offsets q+1..q+3 see the new bytes
// FF E0 F5 05; they are checked again one by one, but only for the few amounts whose first
// bytes could match there (05.., F5 05.., E0 F5 05..). For any other amount they cannot match.

namespace moneypatch {
namespace {

std::uint32_t Load32(const std::uint8_t* at) {
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}
void Store32(std::uint8_t* at, std::uint32_t value) {
    std::memcpy(at, &value, 4);
}

// An amount's four bytes as stored in a file, least significant first.
void StoredBytes(std::int32_t amount, std::uint8_t (&bytes)[4]) {
    const auto bits = static_cast<std::uint32_t>(amount);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// Both sides in the machine's byte order, so comparing them compares the four bytes.
struct TPattern {
    explicit TPattern(std::int32_t amount) {
        StoredBytes(amount, Bytes);
        std::memcpy(&Value, Bytes, 4);
        std::uint8_t r[4];
        StoredBytes(ReplacementMoney, r);
        std::memcpy(&Replacement, r, 4);
        // Can the bytes just written, followed by whatever comes next, match one, two or
        // three offsets further on?
        FollowPossible = Bytes[0] == r[3] || (Bytes[0] == r[2] && Bytes[1] == r[3]) ||
                         (Bytes[0] == r[1] && Bytes[1] == r[2] && Bytes[2] == r[3]);
        Uniform = Bytes[0] == Bytes[1] && Bytes[1] == Bytes[2] && Bytes[2] == Bytes[3];
    }
    std::uint8_t Bytes[4];
    std::uint32_t Value;
    std::uint32_t Replacement;
    bool FollowPossible;
    // All four bytes alike (0 is 00 00 00 00): a run of that byte matches at every offset.
    bool Uniform;
};

struct TPass {
    std::uint8_t* Data;
    std::size_t Size;
    TPattern Pattern;
    bool Found = false;
    std::size_t Next = 0; // the first offset not yet judged

    // Replaces at q, then judges the offsets that overlap what was written.
    void ReplaceAt(std::size_t q) {
        Store32(Data + q, Pattern.Replacement);
        Found = true;
        Next = q + 4;
        if (!Pattern.FollowPossible)
            return;
        for (std::size_t m = q + 1; m < Next && m + 4 <= Size; ++m) {
            if (Load32(Data + m) == Pattern.Value) {
                Store32(Data + m, Pattern.Replacement);
                Next = m + 4;
            }
        }
    }

    // Replaces at `first` and every fourth offset after it, up to `last`.
    void FillRun(std::size_t first, std::size_t last) {
        std::size_t q = first;
        for (; q <= last; q += 4)
            Store32(Data + q, Pattern.Replacement);
        Found = true;
        Next = q;
    }

    // The plain loop, for what is left at the end.
    void FinishFrom(std::size_t from) {
        for (std::size_t i = std::max(from, Next); i + 4 <= Size; i = std::max(i + 1, Next)) {
            if (Load32(Data + i) == Pattern.Value)
                ReplaceAt(i);
        }
    }

    // Handles one block of `Width` offsets from p, given which of them match now.
    template <std::size_t Width> void Block(std::size_t p, std::uint64_t matches) {
        auto unjudged = [&] {
            std::size_t skip = Next > p ? Next - p : 0;
            return skip >= Width ? 0 : ~std::uint64_t{0} << skip;
        };
        matches &= unjudged();
        // A run of the amount's one byte: replacements fall every four bytes from the first
        // unjudged offset, since none can match the bytes just written.
        if (Pattern.Uniform && !Pattern.FollowPossible && matches != 0 && matches == unjudged()) {
            FillRun(std::max(p, Next), p + Width - 1);
            return;
        }
        while (matches) {
            ReplaceAt(p + static_cast<std::size_t>(std::countr_zero(matches)));
            matches &= unjudged();
        }
    }
};

#ifdef MONEYPATCH_X86
// 16 offsets at a time: x86-64 always has SSE2.
void ScanSse2(TPass& pass) {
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
            pass.Block<16>(p, mask);
    }
    pass.FinishFrom(p);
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

// 128 offsets at a time, on processors that have AVX2.
__attribute__((target("avx2"))) void ScanAvx2(TPass& pass) {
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
                pass.Block<64>(half, mask);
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
#endif

} // namespace

bool ScanSupported(TScan scan) {
#ifdef MONEYPATCH_X86
    return scan != TScan::Avx2 || HasAvx2();
#else
    return scan == TScan::Scalar;
#endif
}

bool PatchMoneyWith(TScan scan, std::span<std::uint8_t> bytes, std::int32_t amount) {
    TPass pass{bytes.data(), bytes.size(), TPattern(amount)};
    switch (scan) {
#ifdef MONEYPATCH_X86
    case TScan::Avx2:
        ScanAvx2(pass);
        break;
    case TScan::Sse2:
        ScanSse2(pass);
        break;
#endif
    default:
        pass.FinishFrom(0);
        break;
    }
    return pass.Found;
}

TScan BestScan() {
    return ScanSupported(TScan::Avx2)   ? TScan::Avx2
           : ScanSupported(TScan::Sse2) ? TScan::Sse2
                                        : TScan::Scalar;
}

bool PatchMoney(std::span<std::uint8_t> bytes, std::int32_t amount) {
    static const TScan best = BestScan();
    return PatchMoneyWith(best, bytes, amount);
}

bool PatchMoney(TFileImage& image, std::int32_t amount) {
    return PatchMoney(image.Bytes(), amount);
}

} // namespace moneypatch
