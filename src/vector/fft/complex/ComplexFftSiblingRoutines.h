#pragma once

// Class-1 complex FFT routines for split arrays and bit-reverse permutations of 4-, 8- and
// 16-byte elements, and the split-array, decimated and radix-8 join transforms of classes 2-4.
// No entry point or kernel table reaches them; they are declared for the tests. Plain functions:
// no status, no argument tests, tables only read, reentrant.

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

// Split-array, decimated and join transforms of classes 2-4, one code for the three (bit-identical
// results). Tables are those the twiddle and index builders write; plans hold the 8c-point table
// the decimated routines and joins read for 8c up to 2^17 points (class 3: 2^15), and the builder
// makes it for any 8c up to 2^20.
// clang-format off
#define TMV_COMPLEX_FFT_QUAD_SIBLINGS                                                                               \
    /** Unscaled DFT of split arrays (exponent -2 pi i jk/n), natural order in and out; n = 8 or a power of two   \
        from 16 to 2^17, tables of that n; dst may be src; work holds 8n bytes, 16-byte aligned. */                  \
    void splitComplexFftForward (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,             \
                                 std::int32_t complexPoints, const float* twiddleTable,                          \
                                 const std::int32_t* indexTable, float* work) noexcept;                          \
    /** As the forward form with the exponent +2 pi i jk/n. */                                                     \
    void splitComplexFftInverse (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,             \
                                 std::int32_t complexPoints, const float* twiddleTable,                          \
                                 const std::int32_t* indexTable, float* work) noexcept;                          \
    /** Passes in place on split arrays in bit-reversed order, natural order out (n from 8 to 2^17). */           \
    void splitComplexFftForwardPasses (float* re, float* im, std::uint64_t complexPoints, const float* twiddleTable, \
                                       float* work) noexcept;                                                    \
    void splitComplexFftInversePasses (float* re, float* im, std::uint64_t complexPoints, const float* twiddleTable, \
                                       float* work) noexcept;                                                    \
    /** Points 8t + s, s = 0 .. 3, of an interleaved source of 8c points as the c-point spectra of s in the        \
        group-split layout at dst + 2c s floats (c a power of two from 64 to 2^17, twiddles of 8c points, index    \
        table of c); work (32c bytes) serves when dst is src or not 16-byte aligned. */                             \
    void complexFftForwardDecimated (const float* src, float* dst, std::uint64_t subPoints, const float* twiddleTable, \
                                     const std::int32_t* indexTable, float* work) noexcept;                      \
    void complexFftInverseDecimated (const float* src, float* dst, std::uint64_t subPoints, const float* twiddleTable, \
                                     const std::int32_t* indexTable, float* work) noexcept;                      \
    /** As the interleaved form from split arrays, into a 16-byte-aligned dst. */                                  \
    void splitComplexFftForwardDecimated (const float* srcRe, const float* srcIm, float* dst, std::uint64_t subPoints, \
                                          const float* twiddleTable, const std::int32_t* indexTable) noexcept;  \
    void splitComplexFftInverseDecimated (const float* srcRe, const float* srcIm, float* dst, std::uint64_t subPoints, \
                                          const float* twiddleTable, const std::int32_t* indexTable) noexcept;  \
    /** Eight c-point spectra (group-split, 8c bytes each) joined into points k + qc of the 8c-point spectrum for   \
        the first max(count, 4) k, rounded up to fours; joinTwiddles is the 8c-point table plus 2(c - 4) floats;   \
        dst may be src. */                                                                                           \
    void complexFftForwardRadix8Join (const float* src, float* dst, std::uint64_t subPoints, std::int64_t count,   \
                                      const float* joinTwiddles) noexcept;                                       \
    void complexFftInverseRadix8Join (const float* src, float* dst, std::uint64_t subPoints, std::int64_t count,   \
                                      const float* joinTwiddles) noexcept;                                       \
    /** As the interleaved join, into split arrays. */                                                             \
    void splitComplexFftForwardRadix8Join (const float* src, float* dstRe, float* dstIm, std::uint64_t subPoints,  \
                                           std::int32_t count, const float* joinTwiddles) noexcept;              \
    void splitComplexFftInverseRadix8Join (const float* src, float* dstRe, float* dstIm, std::uint64_t subPoints,  \
                                           std::int32_t count, const float* joinTwiddles) noexcept;
// clang-format on

namespace tmv::vector::class2
{
TMV_COMPLEX_FFT_QUAD_SIBLINGS
} // namespace tmv::vector::class2

namespace tmv::vector::class3
{
TMV_COMPLEX_FFT_QUAD_SIBLINGS
} // namespace tmv::vector::class3

namespace tmv::vector::class4
{
TMV_COMPLEX_FFT_QUAD_SIBLINGS
} // namespace tmv::vector::class4

// Planar forms of the whole complex FFT and its pass routines of classes 5 and 6: real parts in one
// array, imaginary parts in another, any 4-byte alignment. On the same values each gives the bits
// of its interleaved counterpart; the work buffer (8n bytes, 32-byte aligned) is always written.
// clang-format off
#define TMV_COMPLEX_FFT_PLANAR_ROUTINES                                                                               \
    /** Unscaled DFT (exponent -2 pi i jk/n), natural order in and out; n a power of two from 2^7 to 2^18 (2^6     \
        with tables laid out for it), tables of that n; the destination arrays may be the source arrays. */         \
    void complexFftPlanarForward (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,            \
                                  std::int32_t complexPoints, const float* twiddleTable,                        \
                                  const std::int32_t* indexTable, float* work) noexcept;                        \
    /** As the forward form with the exponent +2 pi i jk/n. */                                                      \
    void complexFftPlanarInverse (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,            \
                                  std::int32_t complexPoints, const float* twiddleTable,                        \
                                  const std::int32_t* indexTable, float* work) noexcept;                        \
    /** Passes in place on planar arrays in bit-reversed order, natural order out; n from 2^12 to 2^18. */         \
    void complexFftPlanarForwardPasses (float* re, float* im, std::uint64_t complexPoints, const float* twiddleTable, \
                                        float* work) noexcept;                                                    \
    void complexFftPlanarInversePasses (float* re, float* im, std::uint64_t complexPoints, const float* twiddleTable, \
                                        float* work) noexcept;
// clang-format on

namespace tmv::vector::class5
{
TMV_COMPLEX_FFT_PLANAR_ROUTINES
} // namespace tmv::vector::class5

namespace tmv::vector::class6
{
TMV_COMPLEX_FFT_PLANAR_ROUTINES
} // namespace tmv::vector::class6
