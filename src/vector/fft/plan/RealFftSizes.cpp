/*
 * Computes how many bytes a real FFT plan, its initialisation scratch and its work buffer take,
 * without building anything. A query passes the argument tests in realFftGetSizeOfClass, then
 * realFftPlanSizes picks one of four plan shapes by order: header only, fixed half-length kernel,
 * in-cache or blocked. The blocked shape goes on to realFftLargeOrderSizes, which recurses through
 * the split table one level at a time and adds the bit-reverse table. The functions keep no state;
 * they share the constant tables of RealFftLimits.h, so a change to a limit or a split there
 * changes these sizes and the layout they must match.
 */
#include "vector/fft/plan/RealFftSizes.h"

#include "vector/fft/plan/RealFftLimits.h"

namespace tmv::vector::fft
{
namespace
{
int maxOf (int a, int b) noexcept { return a > b ? a : b; }

// Exactly one of the four bits must be set: 0 and combinations such as 3 are refused.
bool isValidFlag (std::int32_t flag) noexcept { return flag == 1 || flag == 2 || flag == 4 || flag == 8; }

// Sizes one blocked level of class 0 over 2^k complex points, the inner levels included. The split
// entry for k must not be 0, since r would then equal k and the recursion would not end. With k =
// 13 the split is 5 and r is 8: tables 2112 + 320 + 65536 = 67968 bytes, init scratch 64 + 1024 =
// 1088, work 1024.
RealFftLargeOrderSizes levelSizesClass0 (int k) noexcept
{
    // s is the log2 of the first factor f, and r the log2 of what remains, so f * 2^r is again
    // 2^k.
    const int s = fftSplitTable[0][k];
    const int r = k - s;
    const int f = 1 << s;

    // The remainder takes one of three forms: up to order 10 an in-cache table, at 11 and 12 the
    // un-split form with its fixed 8256 extra bytes, and above that another blocked level. For k =
    // 23 the split is 8, which leaves 15; that is split again by 7 and ends at 8. The first two
    // forms leave init and work bytes at their default of 0.
    RealFftLargeOrderSizes rest;
    if (r <= 10)
        rest.specBytes = up64 (8 * (1 << r) + 8);
    else if (fftSplitTable[0][r] == 0)
        rest.specBytes = up64 (2 * (1 << r)) + 8256;
    else
        rest = levelSizesClass0 (r);

    // Tables and init scratch add up over the levels, but the work buffer is counted once, at the
    // size of the neediest level.
    RealFftLargeOrderSizes level;
    level.specBytes = rest.specBytes + up64 (8 * f + 8) + 8 * (1 << k);
    level.initBytes = rest.initBytes + up64 (f + 4) + 32 * f;
    level.workBytes = maxOf (rest.workBytes, 32 * f);
    return level;
}

// Counterpart of levelSizesClass0 for classes 1 to 6. It has no un-split middle form, because in
// these rows the split entries become non-zero exactly one order above recursionInLimit; moving
// one without the other would let the recursion reach a split of 0 and never end. For class 3 and
// k = 16, r is 12: tables 32832 + 262144 = 294976 bytes. Init scratch stays 0.
RealFftLargeOrderSizes levelSizesWide (int cls, int k) noexcept
{
    const int s = fftSplitTable[cls][k];
    const int r = k - s;

    // Unlike class 0, the in-cache remainder needs work space itself, 8 bytes for each of its 2^r
    // complex points.
    RealFftLargeOrderSizes rest;
    if (r <= realFftClassLimits[cls].recursionInLimit)
    {
        rest.specBytes = up64 (8 * (1 << r) + 8);
        rest.workBytes = 8 * (1 << r);
    }
    else
    {
        rest = levelSizesWide (cls, r);
    }

    // The work buffer must hold the larger of the inner transform and one column batch. For class
    // 3 at k = 16 the remainder decides (32768 against 8192 bytes); at k = 19 the batch does
    // (131072 against 65536).
    RealFftLargeOrderSizes level;
    level.specBytes = rest.specBytes + 8 * (1 << (k - 1));
    level.workBytes = maxOf (rest.workBytes, 8 * (1 << fftColumnBatchTable[cls][k]));
    return level;
}
} // namespace

// Adds the bit-reverse table once, outside the recursion, because the levels share a single one
// for the whole of order m.
RealFftLargeOrderSizes realFftLargeOrderSizes (ProcessorClass cls, int m) noexcept
{
    const int complexPoints = 1 << m;
    if (cls == sse2)
    {
        // Orders 11 and 12 of class 0 are above the in-cache range but not split, so they must not
        // enter levelSizesClass0. For m = 11 the tables take 4096 + 8256 + 2112 = 14464 bytes,
        // with no init scratch or work from this part.
        if (fftSplitTable[0][m] == 0)
            return { up64 (2 * complexPoints) + 8256 + up64 (complexPoints + 4), 0, 0 };

        auto level = levelSizesClass0 (m);
        level.specBytes += up64 (complexPoints + 4);
        return level;
    }

    const auto& limits = realFftClassLimits[cls];
    auto level = levelSizesWide (cls, m);
    // Class 0 has returned by now, which matters because its threshold of 0 means never, while
    // this comparison would read it as always two-level.
    if (m < limits.twoLevelBitReverseComplexOrder)
    {
        level.specBytes += up64 (complexPoints + 4);
    }
    else
    {
        // The two-level table is far smaller: for class 1 at m = 20, with g = 6, it takes 1024 +
        // 4160 = 5184 bytes, where the single-level form would take 1048640. The shift needs m to
        // be at least 2 * g, which the thresholds in the limits table guarantee. This form also
        // sets a lower bound on the work buffer.
        const int g = limits.bitReverseGroupBits;
        const int swapTableBytes = up64 (4 * ((1 << (2 * g - 2)) + 1));
        level.specBytes += 4 * (1 << (m - 2 * g)) + swapTableBytes;
        level.workBytes = maxOf (level.workBytes, limits.twoLevelWorkFloor);
    }
    return level;
}

// Does no range check of its own: an order above the class's largest could index past the split
// tables or overflow the int arithmetic, so realFftGetSizeOfClass tests it first. Within the
// ranges, even the largest plan stays below 2^31 bytes.
RealFftSizes realFftPlanSizes (ProcessorClass cls, int order) noexcept
{
    const auto& limits = realFftClassLimits[cls];
    // 208 is the 144-byte header plus 64 bytes of slack; such a plan needs no tables and no
    // buffers.
    if (order <= limits.lastHeaderOnlyOrder)
        return { 208, 0, 0 };

    const int n = 1 << order;
    const int m = order - 1;
    const int complexPoints = n / 2;

    // One split table takes 2 * n bytes in single-level form. The two-level form replaces it with
    // a fixed 8192 bytes plus 8 bytes for each 4096 points: at order 19 that is 9216 bytes instead
    // of 1048576.
    const int splitTableBytes = order >= limits.twoLevelSplitOrder ? 8192 + up64 (8 * (n / 4096)) : up64 (2 * n);

    int tableBytes = 0;
    int largeInitBytes = 0;
    int workBytes = 0;
    // A half-length kernel needs neither twiddle nor bit-reverse table, yet its plan still pays
    // for the split tables, which turn the half-length complex result into the real one.
    if (order <= limits.lastHalfLengthOrder)
    {
        tableBytes = 0;
    }
    else if (order <= limits.lastInCacheOrder)
    {
        // A twiddle table and a single-level bit-reverse table. For order 10 there are 512 complex
        // points, giving 4160 + 576 = 4736 bytes, and classes other than sse2 also need 4096 bytes
        // of work.
        tableBytes = up64 (8 * complexPoints + 8) + up64 (complexPoints + 4);
        workBytes = cls == sse2 ? 0 : 8 * complexPoints;
    }
    else
    {
        const auto large = realFftLargeOrderSizes (cls, m);
        tableBytes = large.specBytes;
        largeInitBytes = large.initBytes;
        workBytes = large.workBytes;
    }

    // The split table counts twice, in keeping with the spec's separate forward and inverse table
    // pointers. For class 1 at order 10 the plan is 256 + 2 * 2048 + 4736 = 9088 bytes.
    RealFftSizes sizes;
    sizes.specBytes = 256 + 2 * splitTableBytes + tableBytes;
    // Up to order 10 the read-only quarterSineTable supplies the sines, so no scratch is needed.
    // Above that, n + 4 bytes have room for n / 4 + 1 floats, the same quarter-wave count that
    // gives 257 entries for 1024 points. Order 11 of class 1 asks for 2112 + 64 = 2176 bytes.
    sizes.initBufBytes = order <= 10 ? 0 : up64 (n + 4) + 64 + largeInitBytes;
    // The slack is added only to a real need, so 0 still tells the caller that no work buffer is
    // required.
    sizes.workBufBytes = workBytes > 0 ? workBytes + 64 : 0;
    return sizes;
}

// The order of the tests decides which status a call with several bad arguments gets, so they must
// not be rearranged. The three outputs are written only on success; after a refusal they keep
// their old values. The flag is validated but does not affect the sizes.
VectorStatus realFftGetSizeOfClass (ProcessorClass cls, std::int32_t order, std::int32_t flag,
                                    std::int32_t* specBytes, std::int32_t* initBufBytes,
                                    std::int32_t* workBufBytes) noexcept
{
    // The unsigned cast turns a negative order into a huge value, so one comparison rejects both
    // ends of the range.
    if (static_cast<std::uint32_t> (order) > 30u)
        return badFftOrder;
    if (specBytes == nullptr || initBufBytes == nullptr || workBufBytes == nullptr)
        return nullPointer;
    if (! isValidFlag (flag))
        return badFftFlag;
    // The class's own limit comes last: order 30 with a null pointer returns nullPointer, with a
    // bad flag badFftFlag, and only with otherwise good arguments badFftOrder. The earlier bound
    // of 30 also keeps the shifts in realFftPlanSizes from being reached with an absurd order.
    if (order > realFftClassLimits[cls].largestOrder)
        return badFftOrder;

    // The order is now within the class's range, as realFftPlanSizes requires.
    const auto sizes = realFftPlanSizes (cls, order);
    *specBytes = sizes.specBytes;
    *initBufBytes = sizes.initBufBytes;
    *workBufBytes = sizes.workBufBytes;
    return ok;
}
} // namespace tmv::vector::fft
