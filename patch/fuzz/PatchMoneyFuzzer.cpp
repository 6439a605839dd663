// Every scan this processor runs against the plain loop: same bytes, same answer, same
// count, and the same offsets when they are listed. The input is read three ways. Plain: the first
// four bytes are the amount, the rest the buffer. Chosen value: the amount, then the value written
// instead of 99999999, then the buffer. Narrowed: the amount, a byte giving the number of
// older saves (0 to 2), for each its amount, a 16-bit length and a mode byte, then the buffer. An
// older save in the even modes is that many raw bytes taken before the buffer; in the odd modes it
// is the buffer itself, with the old amount written where the buffer holds the amount (at the
// occurrences the mode's other bits pick), cut or lengthened to that length.
#include "PatchMoneyScans.h"
#include "ReferencePatchMoney.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using moneypatch::TOffsets;
using moneypatch::TOlderSave;
using moneypatch::TPatchReport;
using moneypatch::TScan;

struct TReader {
    std::span<const std::uint8_t> Rest;
    bool Take(void* to, std::size_t n) {
        if (Rest.size() < n)
            return false;
        if (n) // an empty vector's data() may be null
            std::memcpy(to, Rest.data(), n);
        Rest = Rest.subspan(n);
        return true;
    }
};

Bytes DerivedOlder(const Bytes& buffer, std::int32_t amount, std::int32_t oldAmount,
                   std::uint8_t mode, std::size_t length) {
    const moneypatch::testing::TStored now(amount), then(oldAmount);
    Bytes older = buffer;
    unsigned occurrence = 0;
    for (std::size_t i = 0; i + 4 <= buffer.size(); ++i) {
        if (now.At(buffer, i) && (mode >> (1 + occurrence++ % 7) & 1))
            std::memcpy(older.data() + i, then.Bytes, 4);
    }
    older.resize(length, then.Bytes[length % 4]);
    return older;
}

void CheckEveryScan(const Bytes& input, std::int32_t amount, std::span<const TOlderSave> olderSaves,
                    std::int32_t value = moneypatch::ReplacementMoney) {
    Bytes expected = input;
    const TPatchReport wanted =
        moneypatch::testing::ReferencePatchMoneyNarrowed(expected, amount, olderSaves, value);
    if (moneypatch::WouldReplace(input, amount, olderSaves) != (wanted.ReplacedCount != 0))
        std::abort();
    for (auto scan : {TScan::Scalar, TScan::Sse2, TScan::Avx2}) {
        if (!moneypatch::ScanSupported(scan))
            continue;
        for (auto offsets : {TOffsets::Listed, TOffsets::Counted}) {
            Bytes actual = input;
            const TPatchReport got = moneypatch::PatchMoneyNarrowedWith(scan, actual, amount,
                                                                        olderSaves, offsets, value);
            const bool listed = offsets == TOffsets::Listed;
            if (actual != expected || got.ReplacedCount != wanted.ReplacedCount ||
                (listed ? got.ReplacedOffsets != wanted.ReplacedOffsets
                        : !got.ReplacedOffsets.empty()) ||
                got.AmountPresent != wanted.AmountPresent)
                std::abort();
        }
        if (olderSaves.empty()) {
            Bytes plain = input;
            if (moneypatch::PatchMoneyWith(scan, plain, amount, value) !=
                    !wanted.ReplacedOffsets.empty() ||
                plain != expected)
                std::abort();
        }
    }
}

void CheckPlain(std::span<const std::uint8_t> data) {
    std::int32_t amount;
    std::memcpy(&amount, data.data(), 4);
    CheckEveryScan(Bytes(data.begin() + 4, data.end()), amount, {});
}

void CheckChosenValue(std::span<const std::uint8_t> data) {
    std::int32_t amount, value;
    if (data.size() < 8)
        return;
    std::memcpy(&amount, data.data(), 4);
    std::memcpy(&value, data.data() + 4, 4);
    CheckEveryScan(Bytes(data.begin() + 8, data.end()), amount, {}, value);
}

void CheckNarrowed(std::span<const std::uint8_t> data) {
    TReader reader{data};
    std::int32_t amount;
    std::uint8_t count;
    if (!reader.Take(&amount, 4) || !reader.Take(&count, 1))
        return;
    struct TShape {
        std::int32_t Amount;
        std::uint16_t Length;
        std::uint8_t Mode;
        Bytes Raw;
    };
    std::vector<TShape> shapes(count % 3);
    for (TShape& shape : shapes) {
        if (!reader.Take(&shape.Amount, 4) || !reader.Take(&shape.Length, 2) ||
            !reader.Take(&shape.Mode, 1))
            return;
    }
    for (TShape& shape : shapes) {
        if (shape.Mode % 2 == 0) {
            shape.Raw.resize(std::min<std::size_t>(shape.Length, reader.Rest.size()));
            reader.Take(shape.Raw.data(), shape.Raw.size());
        }
    }
    const Bytes buffer(reader.Rest.begin(), reader.Rest.end());
    std::vector<Bytes> olderBytes;
    for (const TShape& shape : shapes) {
        olderBytes.push_back(shape.Mode % 2 ? DerivedOlder(buffer, amount, shape.Amount, shape.Mode,
                                                           shape.Length % 8192)
                                            : shape.Raw);
    }
    std::vector<TOlderSave> olderSaves;
    for (std::size_t k = 0; k < shapes.size(); ++k)
        olderSaves.push_back({olderBytes[k], shapes[k].Amount});
    CheckEveryScan(buffer, amount, olderSaves);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const std::span<const std::uint8_t> input(data, size);
    CheckPlain(input);
    CheckChosenValue(input);
    CheckNarrowed(input);
    return 0;
}
