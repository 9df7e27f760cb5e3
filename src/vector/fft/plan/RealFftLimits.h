#pragma once

// Per-class shape constants of the real FFT. Every constant here has internal linkage, so each
// unit that includes this header (size query, each class's initialisation and transforms) keeps
// its own copy; all copies of one class agree, because the stages must agree on a plan's shape.

namespace tmv::vector::fft
{
/** Order ranges of one processor class (orders are log2 of the real length N). */
struct RealFftClassLimits
{
    int largestOrder;
    int lastHeaderOnlyOrder;        ///< orders 0 .. this have a header-only plan
    int lastHalfLengthOrder;        ///< orders above the header-only ones up to this: fixed half-length kernel
    int lastInCacheOrder;           ///< then in-cache complex transform up to this order; blocked above
    int twoLevelSplitOrder;         ///< from this order on the split tables are two-level
    int twoLevelBitReverseComplexOrder; ///< from this complex order on the bit-reverse table is two-level; 0 = never
    int bitReverseGroupBits;        ///< G of the two-level bit-reverse table
    int recursionInLimit;           ///< largest complex order a blocked level leaves as in-cache remainder
    int twoLevelWorkFloor;          ///< bytes of work buffer from the two-level bit-reverse order on
};

static constexpr RealFftClassLimits realFftClassLimits[7] = {
    { 28, 5, 6, 11, 19, 0, 0, 10, 0 },
    { 29, 4, 6, 17, 19, 20, 6, 16, 65536 },
    { 29, 4, 6, 18, 19, 19, 6, 17, 65536 },
    { 29, 4, 6, 16, 18, 17, 5, 15, 16384 },
    { 29, 4, 6, 18, 21, 19, 6, 17, 65536 },
    { 29, 4, 7, 19, 19, 19, 6, 18, 65536 },
    { 29, 4, 7, 19, 19, 19, 6, 18, 65536 },
};

/** Bits of the first factor of the blocked form, by complex order 0 .. 30 (0 = un-split). */
// clang-format off
static constexpr int fftSplitTable[7][31] = {
    { 0,0,0,0,0,0,0,0,0,0,0, 0,0,5,6,7,8,8,8,10,10,10,10,8,8,10,10,10,10,10,10 },
    { 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 4,4,4,4,6,8,8,8,8,8,8,8,8,8 },
    { 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 4,4,8,8,8,8,8,8,8,8,8,8,8 },
    { 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 4,4,4,6,6,8,8,8,8,8,8,8,8,8,8 },
    { 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 4,4,8,8,8,8,8,8,8,8,8,8,8 },
    { 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 4,4,4,4,8,8,8,8,8,8,8,8 },
    { 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 4,4,4,4,8,8,8,8,8,8,8,8 },
};

/** log2 of the complex points of one column batch of the blocked form, by complex order (classes 1-6). */
static constexpr int fftColumnBatchTable[7][31] = {
    { 0 },
    { 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 9,10,10,10,13,15,15,15,15,15,15,15,15,15 },
    { 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 10,10,14,14,14,14,14,14,14,14,14,14,14 },
    { 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 10,10,10,14,14,14,14,14,14,14,14,14,14,14,14 },
    { 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 10,10,14,14,14,14,14,14,14,14,14,14,14 },
    { 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 10,10,10,10,14,14,14,14,14,14,14,14 },
    { 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 10,10,10,10,14,14,14,14,14,14,14,14 },
};
// clang-format on

/** Smallest multiple of 64 that is at least x (bytes). */
static constexpr int up64 (int x) noexcept { return (x + 63) & ~63; }
} // namespace tmv::vector::fft
