#pragma once

// Class-1 complex FFT routines for split arrays and bit-reverse permutations of 4-, 8- and
// 16-byte elements. No entry point or kernel table reaches them; they are declared for the
// tests. Plain functions: no status, no argument tests, tables only read, reentrant.

#include <cstdint>

namespace tmv::vector::class1
{
/** Unscaled DFT of the split arrays (exponent -2 pi i jk/M), natural order in and out; M a power
    of two from 8, with the twiddle and index tables of that M; dst may be src; work holds 8M
    bytes, 16-byte aligned. */
void complexFftSplitForward (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::int32_t complexPoints,
                             const float* twiddleTable, const std::int32_t* indexTable, float* work) noexcept;
/** As the forward form with the exponent +2 pi i jk/M. */
void complexFftSplitInverse (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::int32_t complexPoints,
                             const float* twiddleTable, const std::int32_t* indexTable, float* work) noexcept;
/** Passes in place on split arrays in bit-reversed order, natural order out (M from 8). */
void complexFftSplitForwardPasses (float* re, float* im, std::uint64_t complexPoints, const float* twiddleTable,
                                   float* work) noexcept;
void complexFftSplitInversePasses (float* re, float* im, std::uint64_t complexPoints, const float* twiddleTable,
                                   float* work) noexcept;

/** Swap-pair permutations (any power of two count, in elements); after the call element x holds
    what stood at rev(x). The copies leave src intact and must not overlap dst. */
void bitReversePairsInPlace32 (void* data, int count, const std::int32_t* pairTable) noexcept;
void bitReversePairsInPlace32Alt (void* data, int count, const std::int32_t* pairTable) noexcept;
void bitReversePairsInPlace64 (void* data, int count, const std::int32_t* pairTable) noexcept;
void bitReversePairsInPlace64Alt (void* data, int count, const std::int32_t* pairTable) noexcept;
void bitReversePairsInPlace128 (void* data, int count, const std::int32_t* pairTable) noexcept;
void bitReversePairsCopy32 (const void* src, void* dst, int count, const std::int32_t* pairTable) noexcept;
void bitReversePairsCopy64 (const void* src, void* dst, int count, const std::int32_t* pairTable) noexcept;

/** Index-table permutations (count a power of two from 8), same result as the swap-pair forms. */
void bitReverseInPlace32 (void* data, int count, const std::int32_t* indexTable) noexcept;
void bitReverseInPlace64 (void* data, int count, const std::int32_t* indexTable) noexcept;
void bitReverseInPlace128 (void* data, int count, const std::int32_t* indexTable) noexcept;
void bitReverseCopy32 (const void* src, void* dst, int count, const std::int32_t* indexTable) noexcept;
void bitReverseCopy64 (const void* src, void* dst, int count, const std::int32_t* indexTable) noexcept;
void bitReverseCopy128 (const void* src, void* dst, int count, const std::int32_t* indexTable) noexcept;
} // namespace tmv::vector::class1
