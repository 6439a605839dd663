// The vector scans of x86-64, each for every kind of pass.
#pragma once

#include "PatchMoneyPass.h"

#if defined(__x86_64__) || defined(_M_X64)
#define MONEYPATCH_X86 1

namespace moneypatch::pass {

// 16 offsets at a time: x86-64 always has SSE2.
template <class TRule> void ScanSse2(TPass<TRule>& pass);
// 128 offsets at a time, on processors that have AVX2.
template <class TRule> __attribute__((target("avx2"))) void ScanAvx2(TPass<TRule>& pass);
bool HasAvx2();

} // namespace moneypatch::pass
#endif
