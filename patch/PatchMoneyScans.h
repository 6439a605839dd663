// The ways the scan can run on this processor, so tests and benchmarks can hold each one
// against the plain loop. PatchMoney picks the fastest that the processor has.
#pragma once

#include <cstdint>
#include <span>

namespace moneypatch {

enum class TScan { Scalar, Sse2, Avx2 };

bool ScanSupported(TScan scan);
TScan BestScan();
bool PatchMoneyWith(TScan scan, std::span<std::uint8_t> bytes, std::int32_t amount);

} // namespace moneypatch
