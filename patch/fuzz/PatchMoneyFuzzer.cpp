// Every scan this processor runs against the plain loop: same bytes, same answer. The first
// four bytes of the input are the amount, the rest the buffer.
#include "PatchMoneyScans.h"
#include "ReferencePatchMoney.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    std::int32_t amount;
    std::memcpy(&amount, data, 4);
    const std::vector<std::uint8_t> input(data + 4, data + size);
    std::vector<std::uint8_t> expected = input;
    const bool expectedFound = moneypatch::testing::ReferencePatchMoney(expected, amount);
    for (auto scan :
         {moneypatch::TScan::Scalar, moneypatch::TScan::Sse2, moneypatch::TScan::Avx2}) {
        if (!moneypatch::ScanSupported(scan))
            continue;
        std::vector<std::uint8_t> actual = input;
        if (moneypatch::PatchMoneyWith(scan, actual, amount) != expectedFound || actual != expected)
            std::abort();
    }
    return 0;
}
