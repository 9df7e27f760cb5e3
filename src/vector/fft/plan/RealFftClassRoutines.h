#pragma once

// Routines of the real FFT of processor classes 0-4, and the blocked-form column machinery of
// classes 1-6, one set per class namespace. The entries are reached through RealFftDispatch; the
// inner routines are declared for the kernel tables and for the tests, which drive each of them
// directly. Positions are byte pointers into plan or init memory; every builder returns the first
// 64-byte boundary behind what it wrote.

#include "vector/base/VectorStatus.h"
#include "vector/fft/plan/RealFftSpec.h"

#include <cstdint>

// clang-format off
#define TMV_REAL_FFT_CLASS_ENTRIES                                                                          \
    VectorStatus realFftGetSize (std::int32_t order, std::int32_t flag, std::int32_t hint,                  \
                                 std::int32_t* specBytes, std::int32_t* initBufBytes,                       \
                                 std::int32_t* workBufBytes) noexcept;                                      \
    VectorStatus realFftInit (RealFftSpec** spec, std::int32_t order, std::int32_t flag, std::int32_t hint, \
                              std::uint8_t* specMem, std::uint8_t* initBuf) noexcept;                        \
    VectorStatus realFftForward (const float* src, float* dst, const RealFftSpec* spec,                     \
                                 std::uint8_t* workBuf) noexcept;                                           \
    VectorStatus realFftInverse (const float* src, float* dst, const RealFftSpec* spec,                     \
                                 std::uint8_t* workBuf) noexcept;                                           \
    VectorStatus realFftInverseFromSymmetric (const float* src, float* dst, const RealFftSpec* spec,        \
                                              std::uint8_t* workBuf) noexcept;                              \
    VectorStatus realFftClearSpec (void* header, std::int32_t length) noexcept;                             \
    std::uint8_t* realFftBuildSineTable (int order, std::uint8_t* buffer) noexcept;                         \
    std::uint8_t* realFftBuildForwardSplitTable (int order, const float* values, int sineOrder,             \
                                                 std::uint8_t* position) noexcept;                          \
    std::uint8_t* realFftBuildInverseSplitTable (int order, const float* values, int sineOrder,             \
                                                 std::uint8_t* position) noexcept;                          \
    std::uint8_t* realFftBuildTwiddleTable (int complexOrder, const float* values, int sineOrder,           \
                                            std::uint8_t* position) noexcept;                               \
    void realFftForwardPostprocess (float* data, int complexPoints, int reserved, const float* table) noexcept; \
    void realFftInversePreprocess (const float* src, float* dst, int complexPoints, int reserved,           \
                                   const float* table) noexcept;                                            \
    VectorStatus realFftScale (float factor, float* data, std::int32_t count) noexcept;

// Index and two-level bit-reverse tables, the blocked-order tables and the group permutations of
// classes 1-4 (all share the index-table form of the bit reversal).
#define TMV_REAL_FFT_INDEX_ROUTINES                                                                               \
    std::uint8_t* realFftBuildBitReverseIndex (int complexOrder, std::uint8_t* position) noexcept;              \
    std::uint8_t* realFftBuildTwoLevelBitReverse (int complexOrder, int groupBits, std::uint8_t* position) noexcept; \
    std::uint8_t* realFftBuildLargeOrderTables (RealFftSpec* spec, int complexOrder, const float* values,      \
                                                int sineOrder, std::uint8_t* position) noexcept;                \
    void complexFftBitReverseInPlace (float* data, int complexPoints, const std::int32_t* indexTable) noexcept; \
    void complexFftBitReverseCopy (const float* src, float* dst, int complexPoints,                             \
                                   const std::int32_t* indexTable) noexcept;                                    \
    void complexFftBitReverseBlock (float* block, int count, const std::int32_t* pairTable) noexcept;

// Blocked transform of classes 2-6: the drivers (src to dst, equal or disjoint) and one level on
// bit-reversed data in place, group-split out below depth 0.
#define TMV_COMPLEX_FFT_LARGE_ROUTINES                                                                            \
    void complexFftForwardLarge (const RealFftSpec* spec, const float* src, float* dst, int complexOrder,        \
                                 float* work) noexcept;                                                           \
    void complexFftInverseLarge (const RealFftSpec* spec, const float* src, float* dst, int complexOrder,        \
                                 float* work) noexcept;                                                           \
    void complexFftForwardLargeRecurse (const RealFftSpec* spec, float* data, int levelOrder, int depth,         \
                                        float* work) noexcept;                                                    \
    void complexFftInverseLargeRecurse (const RealFftSpec* spec, float* data, int levelOrder, int depth,         \
                                        float* work) noexcept;

// Complex core and blocked transform of classes 2-4 (as the class-1 members below).
#define TMV_COMPLEX_FFT_QUAD_ROUTINES                                                                             \
    void complexFftForward (const float* src, float* dst, std::uint64_t complexPoints, const float* twiddleTable, \
                            const std::int32_t* indexTable, float* work) noexcept;                                \
    void complexFftInverse (const float* src, float* dst, std::uint64_t complexPoints, const float* twiddleTable, \
                            const std::int32_t* indexTable, float* work) noexcept;                                \
    void complexFftForwardPasses (float* data, std::uint64_t complexPoints, const float* twiddleTable,           \
                                  float* work, int layout) noexcept;                                              \
    void complexFftInversePasses (float* data, std::uint64_t complexPoints, const float* twiddleTable,           \
                                  float* work, int layout) noexcept;                                              \
    TMV_COMPLEX_FFT_LARGE_ROUTINES

// Column machinery of the blocked forms of classes 1-6. Points are interleaved or, in the
// group-split layout, runs of 4 (classes 1-4) or 8 (classes 5, 6) real parts then as many
// imaginary parts. Strides and spans count complex points.
#define TMV_FFT_COLUMN_ROUTINES                                                                                  \
    /** nullPointer, badLength below 1 byte, else copies the bytes (not overlapping). */                        \
    VectorStatus fftBlockCopy (const void* src, void* dst, std::int32_t bytes) noexcept;                         \
    /** Row r of cols points at src + r * stride goes to dst + r * cols (cols a multiple of 8). */               \
    void complexFftGatherColumns (const float* src, float* dst, std::int64_t stride, int rows, int cols) noexcept; \
    /** The reverse of the gather; a nonzero interleave turns group-split runs into interleaved pairs. */               \
    void complexFftScatterColumns (float* dst, const float* src, std::int64_t stride, int rows, int cols,          \
                                   int interleave) noexcept;                                                     \
    /** Column passes in place on data (groups of radix rows of span points, twiddle records per run);  \
        the second pointer is never read, the drivers pass data again. */                                      \
    void complexFftForwardColumnRadix8 (float* data, const float* unread, std::int64_t span, std::int64_t groups, \
                                        const float* twiddles) noexcept;                                         \
    void complexFftInverseColumnRadix8 (float* data, const float* unread, std::int64_t span, std::int64_t groups, \
                                        const float* twiddles) noexcept;                                         \
    void complexFftForwardColumnRadix4 (float* data, const float* unread, std::int64_t span, std::int64_t groups, \
                                        const float* twiddles) noexcept;                                         \
    void complexFftInverseColumnRadix4 (float* data, const float* unread, std::int64_t span, std::int64_t groups, \
                                        const float* twiddles) noexcept;
// clang-format on

#define TMV_REAL_FFT_KERNEL_PAIR(name) \
    void name (const float* src, float* dst) noexcept;

#define TMV_REAL_FFT_SCALED_KERNEL(name) \
    void name (const float* src, float* dst, float scale) noexcept;

namespace tmv::vector::class0
{
TMV_REAL_FFT_CLASS_ENTRIES

std::uint8_t* realFftBuildBitReversePairs (int complexOrder, std::uint8_t* position) noexcept;
std::uint8_t* realFftBuildLargeOrderTables (RealFftSpec* spec, int complexOrder, const float* values, int sineOrder,
                                            std::uint8_t* position, std::uint8_t* scratch) noexcept;
void complexFftBitReverseInPlace (float* data, int complexPoints, const std::int32_t* pairTable) noexcept;
void complexFftBitReverseCopy (const float* src, float* dst, int complexPoints, const std::int32_t* pairTable) noexcept;
void complexFftForwardPasses (float* data, int complexPoints, const float* twiddles) noexcept;
void complexFftInversePasses (float* data, int complexPoints, const float* twiddles) noexcept;

/** Blocked complex DFT of 2^complexOrder points (11 to 27), src to dst (equal or disjoint), bit
    reversal included, natural order out, times the plan's scale when it scales the direction. */
void complexFftForwardLarge (const RealFftSpec* spec, const float* src, float* dst, int complexOrder, float* work) noexcept;
void complexFftInverseLarge (const RealFftSpec* spec, const float* src, float* dst, int complexOrder, float* work) noexcept;
/** One split level on bit-reversed data of 2^levelOrder points, in place. */
void complexFftForwardLargeRecurse (const RealFftSpec* spec, float* data, int levelOrder, int depth, float* work) noexcept;
void complexFftInverseLargeRecurse (const RealFftSpec* spec, float* data, int levelOrder, int depth, float* work) noexcept;
/** Joins length/subLength adjacent transforms of subLength points into one of length points. */
void complexFftForwardBlockTwiddle (float* data, int length, int subLength, const float* table) noexcept;
void complexFftInverseBlockTwiddle (float* data, int length, int subLength, const float* table) noexcept;

TMV_REAL_FFT_KERNEL_PAIR (realFftSmall0)
TMV_REAL_FFT_KERNEL_PAIR (realFftSmall1)
TMV_REAL_FFT_KERNEL_PAIR (complexFftSmall0)
TMV_REAL_FFT_KERNEL_PAIR (complexFftSmall1)
TMV_REAL_FFT_SCALED_KERNEL (realFftSmallScaled0)
TMV_REAL_FFT_SCALED_KERNEL (realFftSmallScaled1)
TMV_REAL_FFT_SCALED_KERNEL (complexFftSmallScaled0)
TMV_REAL_FFT_SCALED_KERNEL (complexFftSmallScaled1)
TMV_REAL_FFT_KERNEL_PAIR (realFftSmallForward2)
TMV_REAL_FFT_KERNEL_PAIR (realFftSmallInverse2)
TMV_REAL_FFT_SCALED_KERNEL (realFftSmallForwardScaled2)
TMV_REAL_FFT_SCALED_KERNEL (realFftSmallInverseScaled2)
} // namespace tmv::vector::class0

// clang-format off
#define TMV_REAL_FFT_REAL_KERNELS_3_TO_5                                                                          \
    TMV_REAL_FFT_KERNEL_PAIR (realFftSmallForward3) TMV_REAL_FFT_KERNEL_PAIR (realFftSmallForward4)              \
    TMV_REAL_FFT_KERNEL_PAIR (realFftSmallForward5) TMV_REAL_FFT_KERNEL_PAIR (realFftSmallInverse3)              \
    TMV_REAL_FFT_KERNEL_PAIR (realFftSmallInverse4) TMV_REAL_FFT_KERNEL_PAIR (realFftSmallInverse5)              \
    TMV_REAL_FFT_SCALED_KERNEL (realFftSmallForwardScaled3) TMV_REAL_FFT_SCALED_KERNEL (realFftSmallForwardScaled4) \
    TMV_REAL_FFT_SCALED_KERNEL (realFftSmallForwardScaled5) TMV_REAL_FFT_SCALED_KERNEL (realFftSmallInverseScaled3) \
    TMV_REAL_FFT_SCALED_KERNEL (realFftSmallInverseScaled4) TMV_REAL_FFT_SCALED_KERNEL (realFftSmallInverseScaled5)

#define TMV_REAL_FFT_COMPLEX_KERNELS_2_TO_5                                                                             \
    TMV_REAL_FFT_KERNEL_PAIR (complexFftSmallForward2) TMV_REAL_FFT_KERNEL_PAIR (complexFftSmallForward3)              \
    TMV_REAL_FFT_KERNEL_PAIR (complexFftSmallForward4) TMV_REAL_FFT_KERNEL_PAIR (complexFftSmallForward5)              \
    TMV_REAL_FFT_KERNEL_PAIR (complexFftSmallInverse2) TMV_REAL_FFT_KERNEL_PAIR (complexFftSmallInverse3)              \
    TMV_REAL_FFT_KERNEL_PAIR (complexFftSmallInverse4) TMV_REAL_FFT_KERNEL_PAIR (complexFftSmallInverse5)              \
    TMV_REAL_FFT_SCALED_KERNEL (complexFftSmallForwardScaled2) TMV_REAL_FFT_SCALED_KERNEL (complexFftSmallForwardScaled3) \
    TMV_REAL_FFT_SCALED_KERNEL (complexFftSmallForwardScaled4) TMV_REAL_FFT_SCALED_KERNEL (complexFftSmallForwardScaled5) \
    TMV_REAL_FFT_SCALED_KERNEL (complexFftSmallInverseScaled2) TMV_REAL_FFT_SCALED_KERNEL (complexFftSmallInverseScaled3) \
    TMV_REAL_FFT_SCALED_KERNEL (complexFftSmallInverseScaled4) TMV_REAL_FFT_SCALED_KERNEL (complexFftSmallInverseScaled5)
// clang-format on

namespace tmv::vector::class0
{
TMV_REAL_FFT_REAL_KERNELS_3_TO_5
TMV_REAL_FFT_COMPLEX_KERNELS_2_TO_5
} // namespace tmv::vector::class0

namespace tmv::vector::class1
{
TMV_REAL_FFT_CLASS_ENTRIES
TMV_REAL_FFT_REAL_KERNELS_3_TO_5
TMV_REAL_FFT_COMPLEX_KERNELS_2_TO_5

TMV_REAL_FFT_INDEX_ROUTINES
void complexFftForward (const float* src, float* dst, std::uint64_t complexPoints, const float* twiddleTable,
                        const std::int32_t* indexTable, float* work) noexcept;
void complexFftInverse (const float* src, float* dst, std::uint64_t complexPoints, const float* twiddleTable,
                        const std::int32_t* indexTable, float* work) noexcept;
void complexFftForwardPasses (float* data, std::uint64_t complexPoints, const float* twiddleTable, float* work,
                              int layout) noexcept;
void complexFftInversePasses (float* data, std::uint64_t complexPoints, const float* twiddleTable, float* work,
                              int layout) noexcept;

TMV_FFT_COLUMN_ROUTINES
/** Blocked complex DFT of 2^complexOrder points (17 to 28), as the class-0 form; src to dst. */
void complexFftForwardLarge (const RealFftSpec* spec, const float* src, float* dst, int complexOrder, float* work) noexcept;
void complexFftInverseLarge (const RealFftSpec* spec, const float* src, float* dst, int complexOrder, float* work) noexcept;
/** One level on bit-reversed data of 2^levelOrder points, in place; group-split out below depth 0. */
void complexFftForwardLargeRecurse (const RealFftSpec* spec, float* data, int levelOrder, int depth, float* work) noexcept;
void complexFftInverseLargeRecurse (const RealFftSpec* spec, float* data, int levelOrder, int depth, float* work) noexcept;
} // namespace tmv::vector::class1

// Classes 2-4: plan initialisation, its builders, the complex core and the transforms; the column
// machinery is compiled in units of its own.
namespace tmv::vector::class2
{
TMV_REAL_FFT_CLASS_ENTRIES
TMV_REAL_FFT_INDEX_ROUTINES
TMV_COMPLEX_FFT_QUAD_ROUTINES
TMV_REAL_FFT_REAL_KERNELS_3_TO_5
TMV_REAL_FFT_COMPLEX_KERNELS_2_TO_5
TMV_FFT_COLUMN_ROUTINES
} // namespace tmv::vector::class2

namespace tmv::vector::class3
{
TMV_REAL_FFT_CLASS_ENTRIES
TMV_REAL_FFT_INDEX_ROUTINES
TMV_COMPLEX_FFT_QUAD_ROUTINES
TMV_REAL_FFT_REAL_KERNELS_3_TO_5
TMV_REAL_FFT_COMPLEX_KERNELS_2_TO_5
TMV_FFT_COLUMN_ROUTINES
// Class 3's own kernels of the slots that the other classes fill with class-0 kernels.
TMV_REAL_FFT_KERNEL_PAIR (realFftSmall0)
TMV_REAL_FFT_KERNEL_PAIR (realFftSmall1)
TMV_REAL_FFT_KERNEL_PAIR (complexFftSmall1)
TMV_REAL_FFT_SCALED_KERNEL (realFftSmallScaled0)
TMV_REAL_FFT_SCALED_KERNEL (realFftSmallScaled1)
TMV_REAL_FFT_SCALED_KERNEL (complexFftSmallScaled1)
TMV_REAL_FFT_KERNEL_PAIR (realFftSmallForward2)
TMV_REAL_FFT_KERNEL_PAIR (realFftSmallInverse2)
TMV_REAL_FFT_SCALED_KERNEL (realFftSmallForwardScaled2)
TMV_REAL_FFT_SCALED_KERNEL (realFftSmallInverseScaled2)
/** data[i] x= factor for i < count (at least 1), as class 1's kernel; the class's FFT scale. */
void vectorScaleInPlaceKernel (float factor, float* data, std::int32_t count) noexcept;
} // namespace tmv::vector::class3

namespace tmv::vector::class4
{
TMV_REAL_FFT_CLASS_ENTRIES
TMV_REAL_FFT_INDEX_ROUTINES
TMV_COMPLEX_FFT_QUAD_ROUTINES
TMV_REAL_FFT_REAL_KERNELS_3_TO_5
TMV_REAL_FFT_COMPLEX_KERNELS_2_TO_5
TMV_FFT_COLUMN_ROUTINES
} // namespace tmv::vector::class4

// The column machinery of classes 5 and 6, compiled in their own units ahead of their transforms,
// with the blocked transform's tables and drivers, which their transform units hold.
// clang-format off
#define TMV_REAL_FFT_AVX_LARGE_ROUTINES                                                                           \
    TMV_FFT_COLUMN_ROUTINES                                                                                       \
    /** Block bit reversal in place: point j gets point rev(j) (count a power of two, 4096 in the   \
        blocked transform), whatever the block's alignment. */                                                    \
    void complexFftBitReverseBlock (float* block, int count, const std::int32_t* pairTable) noexcept;             \
    std::uint8_t* realFftBuildTwoLevelBitReverse (int complexOrder, int groupBits, std::uint8_t* position) noexcept; \
    std::uint8_t* realFftBuildLargeOrderTables (RealFftSpec* spec, int complexOrder, const float* values,      \
                                                int sineOrder, std::uint8_t* position) noexcept;                \
    std::uint8_t* realFftBuildLargeOrderTablesRecurse (RealFftSpec* spec, int levelOrder, const float* values, \
                                                       int sineOrder, int depth, std::uint8_t* position) noexcept; \
    TMV_COMPLEX_FFT_LARGE_ROUTINES
// clang-format on

namespace tmv::vector::class5
{
TMV_REAL_FFT_AVX_LARGE_ROUTINES
} // namespace tmv::vector::class5

namespace tmv::vector::class6
{
TMV_REAL_FFT_AVX_LARGE_ROUTINES
} // namespace tmv::vector::class6

// Real FFT of classes 5 and 6: entries, builders, split steps, the whole complex FFT and its pass
// routines (interleave 1: interleaved out, else 8 real then 8 imaginary parts per 8 points), and
// the 64-point kernels of complex order 6.
#define TMV_REAL_FFT_AVX_ROUTINES                                                                                 \
    TMV_REAL_FFT_CLASS_ENTRIES                                                                                    \
    std::uint8_t* realFftBuildBitReverseIndex (int complexOrder, std::uint8_t* position) noexcept;                \
    void complexFftForward (const float* src, float* dst, std::uint64_t complexPoints, const float* twiddleTable, \
                            const std::int32_t* indexTable, float* work) noexcept;                                \
    void complexFftInverse (const float* src, float* dst, std::uint64_t complexPoints, const float* twiddleTable, \
                            const std::int32_t* indexTable, float* work) noexcept;                                \
    void complexFftForwardPasses (float* data, std::uint64_t complexPoints, const float* twiddleTable,            \
                                  float* work, int interleave) noexcept;                                          \
    void complexFftInversePasses (float* data, std::uint64_t complexPoints, const float* twiddleTable,            \
                                  float* work, int interleave) noexcept;                                          \
    TMV_REAL_FFT_KERNEL_PAIR (complexFftSmallForward6)                                                            \
    TMV_REAL_FFT_KERNEL_PAIR (complexFftSmallInverse6)                                                            \
    TMV_REAL_FFT_SCALED_KERNEL (complexFftSmallForwardScaled6)                                                    \
    TMV_REAL_FFT_SCALED_KERNEL (complexFftSmallInverseScaled6)

namespace tmv::vector::class5
{
TMV_REAL_FFT_AVX_ROUTINES
} // namespace tmv::vector::class5

namespace tmv::vector::class6
{
TMV_REAL_FFT_AVX_ROUTINES
} // namespace tmv::vector::class6

// Small-order kernels of classes 5 and 6: each class has its own real kernels of orders 2 (inverse)
// to 5 and complex kernels of orders 2 to 5; the kernels that serve both classes are class 5's.
#define TMV_REAL_FFT_AVX_SMALL_KERNELS  \
    TMV_REAL_FFT_REAL_KERNELS_3_TO_5    \
    TMV_REAL_FFT_COMPLEX_KERNELS_2_TO_5 \
    TMV_REAL_FFT_KERNEL_PAIR (realFftSmallInverse2)

namespace tmv::vector::class5
{
TMV_REAL_FFT_AVX_SMALL_KERNELS
TMV_REAL_FFT_KERNEL_PAIR (realFftSmall1)
TMV_REAL_FFT_KERNEL_PAIR (realFftSmallForward2)
TMV_REAL_FFT_KERNEL_PAIR (complexFftSmall1)
TMV_REAL_FFT_SCALED_KERNEL (realFftSmallScaled0)
TMV_REAL_FFT_SCALED_KERNEL (realFftSmallScaled1)
TMV_REAL_FFT_SCALED_KERNEL (realFftSmallForwardScaled2)
TMV_REAL_FFT_SCALED_KERNEL (realFftSmallInverseScaled2)
TMV_REAL_FFT_SCALED_KERNEL (complexFftSmallScaled0)
TMV_REAL_FFT_SCALED_KERNEL (complexFftSmallScaled1)
} // namespace tmv::vector::class5

namespace tmv::vector::class6
{
TMV_REAL_FFT_AVX_SMALL_KERNELS
} // namespace tmv::vector::class6

namespace tmv::vector::fft
{
using FftUnscaledKernel = void (*) (const float*, float*) noexcept;
using FftScaledKernel = void (*) (const float*, float*, float) noexcept;

/** One slot of the small-order kernel tables: the member its position calls for is set. */
struct FftKernelEntry
{
    FftUnscaledKernel unscaled;
    FftScaledKernel scaled;
};

/** Three sets of 172 slots: inverse-from-symmetric, forward, inverse; rows by class. */
extern const FftKernelEntry smallOrderKernelTable[516];

/** Per class a forward row and an inverse row, laid out as the rows above. */
extern const FftKernelEntry crossCorrelationKernelTable[344];

constexpr int smallKernelSetInverseFromSymmetric = 0;
constexpr int smallKernelSetForward = 172;
constexpr int smallKernelSetInverse = 344;

/** First slot of a class's row within one set. */
static constexpr int smallKernelRow (int cls) noexcept { return cls <= 4 ? 24 * cls : (cls == 5 ? 120 : 146); }

/** Offset of the complex scaled slots within a row. */
static constexpr int smallKernelComplexScaledBase (int cls) noexcept { return cls <= 4 ? 18 : 19; }

static inline FftUnscaledKernel unscaledKernelAt (const FftKernelEntry* table, int index) noexcept
{
    return table[index].unscaled;
}

static inline FftScaledKernel scaledKernelAt (const FftKernelEntry* table, int index) noexcept
{
    return table[index].scaled;
}
} // namespace tmv::vector::fft
