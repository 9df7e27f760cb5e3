// Complex FFT of split arrays (one array of real parts, one of imaginary parts) for classes 2-4:
// whole transforms gathering through the index table, and pass routines over bit-reversed arrays.
// Both run the passes of the interleaved core on the work buffer, which always holds the
// group-split layout between the first and the last pass, so their bits are those of the
// interleaved transforms. A pair of arrays that are both 16-byte aligned is accessed with aligned
// vectors, any other pair with unaligned ones. Included inside the class namespace after
// ComplexFftQuad.inl.

namespace
{
bool bothAligned (const void* a, const void* b) noexcept
{
    return ((reinterpret_cast<std::uintptr_t> (a) | reinterpret_cast<std::uintptr_t> (b)) & 15) == 0;
}

template <bool aligned>
V loadLanes (const float* p) noexcept
{
    return aligned ? O::load (p) : O::loadu (p);
}

template <bool aligned>
void storeLanes (float* p, V v) noexcept
{
    if (aligned)
        O::store (p, v);
    else
        O::storeu (p, v);
}

/** Points at .. at + 3 of a pair of split arrays. */
template <bool aligned>
Quad loadSplitPoints (const float* re, const float* im, std::uint64_t at) noexcept
{
    return { loadLanes<aligned> (re + at), loadLanes<aligned> (im + at) };
}

/** Last-pass sink into split arrays: group-split float index i is point i / 2. */
template <bool aligned>
struct SplitPointsSink
{
    float* re;
    float* im;
    void put (std::uint64_t index, Quad q) const noexcept
    {
        storeLanes<aligned> (re + index / 2, q.re);
        storeLanes<aligned> (im + index / 2, q.im);
    }
};

/** Lane j of vector i becomes lane i of vector j. */
void transposeLanes (V& a, V& b, V& c, V& d) noexcept
{
    const V ab0 = O::unpackLow (a, b);
    const V ab1 = O::unpackHigh (a, b);
    const V cd0 = O::unpackLow (c, d);
    const V cd1 = O::unpackHigh (c, d);
    a = O::lowHalves (ab0, cd0);
    b = O::highHalves (ab0, cd0);
    c = O::lowHalves (ab1, cd1);
    d = O::highHalves (ab1, cd1);
}

/** The first-pass butterfly lane by lane (one lane per group), then each lane's four outputs as
    one group of the work area at groups[lane]. */
template <bool inverse>
void butterflyIntoGroups (Quad a, Quad b, Quad c, Quad d, float* const groups[4]) noexcept
{
    Quad out[4];
    butterflyA<inverse> (a, b, c, d, out);
    transposeLanes (out[0].re, out[1].re, out[2].re, out[3].re);
    transposeLanes (out[0].im, out[1].im, out[2].im, out[3].im);
#pragma GCC unroll 4
    for (int lane = 0; lane < 4; ++lane)
        storeQuad (groups[lane], out[lane]);
}

/** Runs the passes after the first on the work area; the last writes the split arrays. */
template <bool inverse>
void passesIntoSplitArrays (float* work, std::uint64_t points, const float* twiddles, float* re, float* im) noexcept
{
    if (bothAligned (re, im))
        runLaterPassesInto<inverse> (work, points, twiddles, SplitPointsSink<true> { re, im });
    else
        runLaterPassesInto<inverse> (work, points, twiddles, SplitPointsSink<false> { re, im });
}

/** First pass from natural order: step t reads points s .. s + 3 at the four quarters, s from the
    index table, and lane u feeds group t + rev2(u) n/16. */
template <bool inverse, bool aligned>
void splitGatherFirstPass (const float* re, const float* im, float* work, std::uint64_t points,
                           const std::int32_t* indexTable) noexcept
{
    const std::uint64_t quarter = points / 4;
    for (std::uint64_t t = 0; t < points / 16; ++t)
    {
        const std::uint64_t s = t == 0 ? 0 : 2 * static_cast<std::uint64_t> (indexTable[4 * t]);
        const Quad l0 = loadSplitPoints<aligned> (re, im, s);
        const Quad l1 = loadSplitPoints<aligned> (re, im, s + quarter);
        const Quad l2 = loadSplitPoints<aligned> (re, im, s + 2 * quarter);
        const Quad l3 = loadSplitPoints<aligned> (re, im, s + 3 * quarter);
        float* const groups[4] = { work + 8 * t, work + 8 * t + points, work + 8 * t + points / 2,
                                   work + 8 * t + 3 * points / 2 };
        butterflyIntoGroups<inverse> (l0, l2, l1, l3, groups);
    }
}

/** First pass from bit-reversed order: group g takes points 4g .. 4g + 3, sixteen points a step. */
template <bool inverse, bool aligned>
void splitBitReversedFirstPass (const float* re, const float* im, float* work, std::uint64_t points) noexcept
{
    for (std::uint64_t g = 0; g < points; g += 16)
    {
        // 256 bytes ahead of the reads in both arrays.
        O::prefetch (re + g + 64);
        O::prefetch (im + g + 64);
        Quad q[4];
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i)
            q[i] = loadSplitPoints<aligned> (re, im, g + 4 * static_cast<std::uint64_t> (i));
        transposeLanes (q[0].re, q[1].re, q[2].re, q[3].re);
        transposeLanes (q[0].im, q[1].im, q[2].im, q[3].im);
        float* const groups[4] = { work + 2 * g, work + 2 * g + 8, work + 2 * g + 16, work + 2 * g + 24 };
        butterflyIntoGroups<inverse> (q[0], q[1], q[2], q[3], groups);
    }
}

/** The 8-point transform of the core on points order[0] .. order[7] of the arrays, every point
    read before any is written. */
template <bool inverse>
void splitEightPoints (const float* srcRe, const float* srcIm, const int* order, float* dstRe, float* dstIm) noexcept
{
    float pairs[16];
    for (int i = 0; i < 8; ++i)
    {
        pairs[2 * i] = srcRe[order[i]];
        pairs[2 * i + 1] = srcIm[order[i]];
    }
    eightPointTransform<inverse> (pairs, pairs);
    for (int i = 0; i < 8; ++i)
    {
        dstRe[i] = pairs[2 * i];
        dstIm[i] = pairs[2 * i + 1];
    }
}

const int naturalEight[8] = { 0, 1, 2, 3, 4, 5, 6, 7 };
const int reversedEight[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };

template <bool inverse>
void splitWholeTransform (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::uint64_t points,
                          const float* twiddles, const std::int32_t* indexTable, float* work) noexcept
{
    if (points == 8)
    {
        splitEightPoints<inverse> (srcRe, srcIm, naturalEight, dstRe, dstIm);
        return;
    }
    if (bothAligned (srcRe, srcIm))
        splitGatherFirstPass<inverse, true> (srcRe, srcIm, work, points, indexTable);
    else
        splitGatherFirstPass<inverse, false> (srcRe, srcIm, work, points, indexTable);
    passesIntoSplitArrays<inverse> (work, points, twiddles, dstRe, dstIm);
}

template <bool inverse>
void splitPassesOnBitReversed (float* re, float* im, std::uint64_t points, const float* twiddles, float* work) noexcept
{
    if (points == 8)
    {
        splitEightPoints<inverse> (re, im, reversedEight, re, im);
        return;
    }
    if (bothAligned (re, im))
        splitBitReversedFirstPass<inverse, true> (re, im, work, points);
    else
        splitBitReversedFirstPass<inverse, false> (re, im, work, points);
    passesIntoSplitArrays<inverse> (work, points, twiddles, re, im);
}
} // namespace

void splitComplexFftForward (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                             std::int32_t complexPoints, const float* twiddleTable, const std::int32_t* indexTable,
                             float* work) noexcept
{
    splitWholeTransform<false> (srcRe, srcIm, dstRe, dstIm, static_cast<std::uint64_t> (complexPoints), twiddleTable,
                                indexTable, work);
}

void splitComplexFftInverse (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                             std::int32_t complexPoints, const float* twiddleTable, const std::int32_t* indexTable,
                             float* work) noexcept
{
    splitWholeTransform<true> (srcRe, srcIm, dstRe, dstIm, static_cast<std::uint64_t> (complexPoints), twiddleTable,
                               indexTable, work);
}

void splitComplexFftForwardPasses (float* re, float* im, std::uint64_t complexPoints, const float* twiddleTable,
                                   float* work) noexcept
{
    splitPassesOnBitReversed<false> (re, im, complexPoints, twiddleTable, work);
}

void splitComplexFftInversePasses (float* re, float* im, std::uint64_t complexPoints, const float* twiddleTable,
                                   float* work) noexcept
{
    splitPassesOnBitReversed<true> (re, im, complexPoints, twiddleTable, work);
}
