// Decimated complex transforms of classes 2-4 and their radix-8 joins. For N = 8c points, one
// decimated call transforms four of the eight stride-8 subsequences x[8t + s] into c-point spectra
// in the group-split layout, 8c bytes each (the source advanced by four points gives the other
// four); a join multiplies the eight spectra by the last radix-8 pass of the 8c-point twiddle
// table, whose leading runs are the c-point table, and combines them into the N-point spectrum.
// The sub-transforms run the passes of the interleaved core; the joins use its butterflies.
// Included inside the class namespace after ComplexFftSplitQuad.inl.

namespace
{
/** Four consecutive interleaved points as one quad. */
template <bool aligned>
Quad loadInterleavedPoints (const float* p) noexcept
{
    const V low = loadLanes<aligned> (p);
    const V high = loadLanes<aligned> (p + 4);
    return { O::evenLanes (low, high), O::oddLanes (low, high) };
}

template <bool aligned>
struct InterleavedPointsLoader
{
    const float* src;
    Quad operator() (std::uint64_t point) const noexcept { return loadInterleavedPoints<aligned> (src + 2 * point); }
};

template <bool aligned>
struct SplitPointsLoader
{
    const float* re;
    const float* im;
    Quad operator() (std::uint64_t point) const noexcept { return loadSplitPoints<aligned> (re, im, point); }
};

/** Join sink into interleaved points: group-split float index i is float i of the destination. */
template <bool aligned>
struct InterleavedPointsSink
{
    float* base;
    void put (std::uint64_t index, Quad q) const noexcept
    {
        storeLanes<aligned> (base + index, O::unpackLow (q.re, q.im));
        storeLanes<aligned> (base + index + 4, O::unpackHigh (q.re, q.im));
    }
};

/** First radix-4 stage of sub-transforms s = 0 .. 3 into area (2c floats each): group p of
    sub-transform s from source points 8 rev(p) + s + 2c r, r = 0 .. 3, read four at a time. */
template <bool inverse, typename Loader>
void decimatedFirstStage (Loader load, float* area, std::uint64_t subPoints, const std::int32_t* indexTable) noexcept
{
    const std::uint64_t stride = 2 * subPoints;
    for (std::uint64_t p = 0; p < subPoints / 4; ++p)
    {
        const std::uint64_t base = p == 0 ? 0 : 4 * static_cast<std::uint64_t> (indexTable[p]);
        const Quad a0 = load (base);
        const Quad a1 = load (base + stride);
        const Quad a2 = load (base + 2 * stride);
        const Quad a3 = load (base + 3 * stride);
        float* const groups[4] = { area + 8 * p, area + stride + 8 * p, area + 2 * stride + 8 * p,
                                   area + 3 * stride + 8 * p };
        butterflyIntoGroups<inverse> (a0, a2, a1, a3, groups);
    }
}

/** The passes after the first of each sub-transform; the last writes dst's sub-transform. */
template <bool inverse>
void decimatedLaterStages (float* area, float* dst, std::uint64_t subPoints, const float* twiddles) noexcept
{
    const bool dstAligned = (reinterpret_cast<std::uintptr_t> (dst) & 15) == 0;
    for (std::uint64_t s = 0; s < 4; ++s)
    {
        float* from = area + 2 * subPoints * s;
        float* to = dst + 2 * subPoints * s;
        if (dstAligned)
            runLaterPassesInto<inverse> (from, subPoints, twiddles, WorkAreaSink { to });
        else
            runLaterPassesInto<inverse> (from, subPoints, twiddles, SplitUnalignedSink { to });
    }
}

template <bool inverse>
void decimatedFromInterleaved (const float* src, float* dst, std::uint64_t subPoints, const float* twiddles,
                               const std::int32_t* indexTable, float* work) noexcept
{
    const bool dstServes = dst != src && (reinterpret_cast<std::uintptr_t> (dst) & 15) == 0;
    float* area = dstServes ? dst : work;
    if ((reinterpret_cast<std::uintptr_t> (src) & 15) == 0)
        decimatedFirstStage<inverse> (InterleavedPointsLoader<true> { src }, area, subPoints, indexTable);
    else
        decimatedFirstStage<inverse> (InterleavedPointsLoader<false> { src }, area, subPoints, indexTable);
    decimatedLaterStages<inverse> (area, dst, subPoints, twiddles);
}

template <bool inverse>
void decimatedFromSplit (const float* srcRe, const float* srcIm, float* dst, std::uint64_t subPoints,
                         const float* twiddles, const std::int32_t* indexTable) noexcept
{
    if (bothAligned (srcRe, srcIm))
        decimatedFirstStage<inverse> (SplitPointsLoader<true> { srcRe, srcIm }, dst, subPoints, indexTable);
    else
        decimatedFirstStage<inverse> (SplitPointsLoader<false> { srcRe, srcIm }, dst, subPoints, indexTable);
    decimatedLaterStages<inverse> (dst, dst, subPoints, twiddles);
}

/** Output point k + q c of every group of four k: sum over s of W_8^(sq) W_8c^(sk) Z_s[k], the
    first group always, further groups while fewer than count k are done. A group reads all its
    eight source quads before it writes, so the interleaved form runs in place. */
template <bool inverse, typename Sink>
void radix8Join (const float* src, Sink out, std::uint64_t subPoints, std::int64_t count, const float* twiddles) noexcept
{
    const V h = eighthTurnConstant();
    const std::uint64_t step = 2 * subPoints;
    const float* record = twiddles;
    std::uint64_t i0 = 0;
    std::int64_t done = 0;
    do
    {
        Quad t[8];
        t[0] = loadQuad (src + i0);
#pragma GCC unroll 7
        for (int s = 1; s < 8; ++s)
            t[s] = timesRecord<inverse> (loadQuad (src + i0 + static_cast<std::uint64_t> (s) * step), record + 8 * (s - 1));
        Quad even[4];
        Quad odd[4];
        butterflyA<inverse> (t[0], t[4], t[2], t[6], even);
        butterflyA<inverse> (t[1], t[5], t[3], t[7], odd);
        const Quad odds[4] = { odd[0], eighth1<inverse> (odd[1], h), turnQuad<inverse> (odd[2]),
                               eighth3<inverse> (odd[3], h) };
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q)
        {
            out.put (i0 + static_cast<std::uint64_t> (q) * step, even[q] + odds[q]);
            out.put (i0 + static_cast<std::uint64_t> (q + 4) * step, even[q] - odds[q]);
        }
        i0 += 8;
        record += 56;
        done += 4;
    } while (done < count);
}

template <bool inverse>
void joinIntoInterleaved (const float* src, float* dst, std::uint64_t subPoints, std::int64_t count,
                          const float* twiddles) noexcept
{
    if ((reinterpret_cast<std::uintptr_t> (dst) & 15) == 0)
        radix8Join<inverse> (src, InterleavedPointsSink<true> { dst }, subPoints, count, twiddles);
    else
        radix8Join<inverse> (src, InterleavedPointsSink<false> { dst }, subPoints, count, twiddles);
}

template <bool inverse>
void joinIntoSplit (const float* src, float* dstRe, float* dstIm, std::uint64_t subPoints, std::int64_t count,
                    const float* twiddles) noexcept
{
    if (bothAligned (dstRe, dstIm))
        radix8Join<inverse> (src, SplitPointsSink<true> { dstRe, dstIm }, subPoints, count, twiddles);
    else
        radix8Join<inverse> (src, SplitPointsSink<false> { dstRe, dstIm }, subPoints, count, twiddles);
}
} // namespace

void complexFftForwardDecimated (const float* src, float* dst, std::uint64_t subPoints, const float* twiddleTable,
                                 const std::int32_t* indexTable, float* work) noexcept
{
    decimatedFromInterleaved<false> (src, dst, subPoints, twiddleTable, indexTable, work);
}

void complexFftInverseDecimated (const float* src, float* dst, std::uint64_t subPoints, const float* twiddleTable,
                                 const std::int32_t* indexTable, float* work) noexcept
{
    decimatedFromInterleaved<true> (src, dst, subPoints, twiddleTable, indexTable, work);
}

void splitComplexFftForwardDecimated (const float* srcRe, const float* srcIm, float* dst, std::uint64_t subPoints,
                                      const float* twiddleTable, const std::int32_t* indexTable) noexcept
{
    decimatedFromSplit<false> (srcRe, srcIm, dst, subPoints, twiddleTable, indexTable);
}

void splitComplexFftInverseDecimated (const float* srcRe, const float* srcIm, float* dst, std::uint64_t subPoints,
                                      const float* twiddleTable, const std::int32_t* indexTable) noexcept
{
    decimatedFromSplit<true> (srcRe, srcIm, dst, subPoints, twiddleTable, indexTable);
}

void complexFftForwardRadix8Join (const float* src, float* dst, std::uint64_t subPoints, std::int64_t count,
                                  const float* joinTwiddles) noexcept
{
    joinIntoInterleaved<false> (src, dst, subPoints, count, joinTwiddles);
}

void complexFftInverseRadix8Join (const float* src, float* dst, std::uint64_t subPoints, std::int64_t count,
                                  const float* joinTwiddles) noexcept
{
    joinIntoInterleaved<true> (src, dst, subPoints, count, joinTwiddles);
}

void splitComplexFftForwardRadix8Join (const float* src, float* dstRe, float* dstIm, std::uint64_t subPoints,
                                       std::int32_t count, const float* joinTwiddles) noexcept
{
    joinIntoSplit<false> (src, dstRe, dstIm, subPoints, count, joinTwiddles);
}

void splitComplexFftInverseRadix8Join (const float* src, float* dstRe, float* dstIm, std::uint64_t subPoints,
                                       std::int32_t count, const float* joinTwiddles) noexcept
{
    joinIntoSplit<true> (src, dstRe, dstIm, subPoints, count, joinTwiddles);
}
