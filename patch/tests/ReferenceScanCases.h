// What the fast scans are held against the plain loop on: amounts and bytes chosen to catch
// them out, and one test per scan the processor has.
#pragma once

#include "PatchMoney.h"
#include "PatchMoneyScans.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace moneypatch::testing {

using Bytes = std::vector<std::uint8_t>;

// Bytes that make up the amounts below and the replacement, so matches, overlaps and
// matches completed by a replacement all turn up often.
inline constexpr std::uint8_t Hostile[] = {0x00, 0x01, 0x05, 0xE0, 0xF5, 0xFF};

inline std::vector<std::int32_t> Amounts() {
    std::vector<std::int32_t> amounts{0,
                                      1,
                                      -1,
                                      500,
                                      0x01010101,
                                      ReplacementMoney,
                                      0x0005F5E0,
                                      0x00F5E0FF,
                                      0x05F5E005,
                                      0x0505F5E0,
                                      0x050505F5,
                                      0x05050505,
                                      static_cast<std::int32_t>(0xE0FFFFFF)};
    // Every amount whose bytes come from the hostile alphabet with a replacement byte first.
    for (std::uint8_t a : {0x05, 0xF5, 0xE0})
        for (std::uint8_t b : Hostile)
            amounts.push_back(static_cast<std::int32_t>(a | b << 8 | 0x05u << 16 | 0xF5u << 24));
    return amounts;
}

// Values to write instead of 99999999 over `amount`: the amount itself (nothing changes,
// yet every offset is judged), common ones, and ones whose last bytes are the amount's first,
// so that a replacement completes a match one, two or three offsets on.
inline std::vector<std::int32_t> ChosenValuesFor(std::int32_t amount) {
    const auto bits = static_cast<std::uint32_t>(amount);
    return {amount,
            0,
            -1,
            0x01010101,
            static_cast<std::int32_t>(bits << 8 | 0x77u),
            static_cast<std::int32_t>(bits << 16 | 0x7777u),
            static_cast<std::int32_t>(bits << 24 | 0x777777u)};
}

inline Bytes StoredCopy(std::int32_t amount) {
    const auto bits = static_cast<std::uint32_t>(amount);
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

class EveryScan : public ::testing::TestWithParam<TScan> {
protected:
    void SetUp() override {
        if (!ScanSupported(GetParam()))
            GTEST_SKIP() << "this processor lacks that instruction set";
    }
};

inline std::string ScanName(const ::testing::TestParamInfo<TScan>& info) {
    switch (info.param) {
    case TScan::Sse2:
        return "Sse2";
    case TScan::Avx2:
        return "Avx2";
    default:
        return "Scalar";
    }
}

} // namespace moneypatch::testing
