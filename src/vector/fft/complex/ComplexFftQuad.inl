// Complex FFT core of classes 2-4, one code for the three (their results are bit-identical):
// whole transforms (first radix-4 pass gathered through the index table, then radix-4 and radix-8
// passes of the class pass plan in the group-split layout, the last pass writing interleaved),
// the 8-point transform without a table, and the pass routines over bit-reversed data. Included
// inside the class namespace after Ops128.inl and RealFftTablesSse3.inl. Group-split layout: runs
// of four points, four real parts then four imaginary parts; the work area is 16-byte aligned.

namespace
{
/** The 128-bit operations of the transforms: those of every class, and the lane moves. */
struct FftOps : Ops128
{
    static V flip (V a, V mask) noexcept { return _mm_xor_ps (a, mask); }
    static V unpackLow (V a, V b) noexcept { return _mm_unpacklo_ps (a, b); }
    static V unpackHigh (V a, V b) noexcept { return _mm_unpackhi_ps (a, b); }
    /** Lanes a0, a1, b0, b1. */
    static V lowHalves (V a, V b) noexcept { return _mm_movelh_ps (a, b); }
    /** Lanes a2, a3, b2, b3. */
    static V highHalves (V a, V b) noexcept { return _mm_movehl_ps (b, a); }
    /** Lanes 1, 0, 3, 2: the two parts of each interleaved point exchanged. */
    static V swapPairs (V v) noexcept { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 3, 0, 1)); }
    /** Lanes a0, a2, b0, b2 and a1, a3, b1, b3: two interleaved pairs of vectors split. */
    static V evenLanes (V a, V b) noexcept { return _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)); }
    static V oddLanes (V a, V b) noexcept { return _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)); }
    /** Lanes 1, 0, 3, 2 of a and b's even and odd lanes, the order of the reversed-pair tables. */
    static V shuffleSwapEven (V a, V b) noexcept { return _mm_shuffle_ps (a, b, _MM_SHUFFLE (0, 2, 0, 2)); }
    static V shuffleSwapOdd (V a, V b) noexcept { return _mm_shuffle_ps (a, b, _MM_SHUFFLE (1, 3, 1, 3)); }
    /** Lanes 2, 3, 0, 1. */
    static V swapHalves (V v) noexcept { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 0, 3, 2)); }
    /** Lanes 3, 2, 1, 0. */
    static V reverse (V v) noexcept { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (0, 1, 2, 3)); }
    /** Lanes a1, a2, a3, b0: the four values one lane on from a, in one palignr. */
    static V laneOn (V a, V b) noexcept
    {
        return _mm_castsi128_ps (_mm_alignr_epi8 (_mm_castps_si128 (b), _mm_castps_si128 (a), 4));
    }
    static float firstLane (V v) noexcept { return _mm_cvtss_f32 (v); }
    static V evenSignMask() noexcept { return _mm_setr_ps (-0.0f, 0.0f, -0.0f, 0.0f); }
    static V oddSignMask() noexcept { return _mm_setr_ps (0.0f, -0.0f, 0.0f, -0.0f); }
};

using O = FftOps;
using V = O::V;
} // namespace

namespace
{
struct Quad
{
    V re;
    V im;
};

Quad loadQuad (const float* p) noexcept { return { O::load (p), O::load (p + 4) }; }

void storeQuad (float* p, Quad q) noexcept
{
    O::store (p, q.re);
    O::store (p + 4, q.im);
}

void storeQuadInterleaved (float* p, Quad q) noexcept
{
    O::storeu (p, O::unpackLow (q.re, q.im));
    O::storeu (p + 4, O::unpackHigh (q.re, q.im));
}

void storeQuadSplitUnaligned (float* p, Quad q) noexcept
{
    O::storeu (p, q.re);
    O::storeu (p + 4, q.im);
}

Quad operator+ (Quad a, Quad b) noexcept { return { O::add (a.re, b.re), O::add (a.im, b.im) }; }
Quad operator- (Quad a, Quad b) noexcept { return { O::sub (a.re, b.re), O::sub (a.im, b.im) }; }

V negativeZero() noexcept { return O::set1 (-0.0f); }

template <bool inverse>
Quad turnQuad (Quad v) noexcept
{
    if (inverse)
        return { O::flip (v.im, negativeZero()), v.re };
    return { v.im, O::flip (v.re, negativeZero()) };
}

/** t + turnQuad (v) and t - turnQuad (v), the turn's negation taken by the add or subtract itself:
    the same values without a sign flip. */
template <bool inverse>
Quad plusTurned (Quad t, Quad v) noexcept
{
    if (inverse)
        return { O::sub (t.re, v.im), O::add (t.im, v.re) };
    return { O::add (t.re, v.im), O::sub (t.im, v.re) };
}

template <bool inverse>
Quad minusTurned (Quad t, Quad v) noexcept
{
    return plusTurned<! inverse> (t, v);
}

/** z times the record pair (cos, -sin), or times its conjugate in the inverse. The two parts of z
    and of the record are each loaded once into a register: left to itself the compiler folds every
    load into both products that use it, and the passes then run on the processor's vector loads
    (two a cycle) rather than on its adds. */
template <bool inverse>
Quad timesRecord (Quad z, const float* record) noexcept
{
    V wr = O::load (record);
    V wi = O::load (record + 4);
    __asm__ ("" : "+x"(wr), "+x"(wi), "+x"(z.re), "+x"(z.im));
    if (inverse)
        return { O::add (O::mul (z.re, wr), O::mul (z.im, wi)),
                 O::sub (O::mul (z.im, wr), O::mul (z.re, wi)) };
    return { O::sub (O::mul (z.re, wr), O::mul (z.im, wi)),
             O::add (O::mul (z.re, wi), O::mul (z.im, wr)) };
}

/** The radix-8 rotation constant: one unit in the last place above the float nearest to sqrt(1/2). */
constexpr std::uint32_t eighthTurnBits = 0x3F3504F4u;

V eighthTurnConstant() noexcept { return O::bits (eighthTurnBits); }

template <bool inverse>
Quad eighth1 (Quad z, V h) noexcept
{
    if (inverse)
        return { O::mul (h, O::sub (z.re, z.im)), O::mul (h, O::add (z.re, z.im)) };
    return { O::mul (h, O::add (z.re, z.im)), O::mul (h, O::sub (z.im, z.re)) };
}

template <bool inverse>
Quad eighth3 (Quad z, V h) noexcept
{
    const V negH = O::flip (h, negativeZero());
    if (inverse)
        return { O::mul (negH, O::add (z.re, z.im)), O::mul (h, O::sub (z.re, z.im)) };
    return { O::mul (h, O::sub (z.im, z.re)), O::mul (negH, O::add (z.re, z.im)) };
}

template <bool inverse>
void butterflyA (Quad a, Quad b, Quad c, Quad d, Quad* out) noexcept
{
    const Quad s = a + b;
    const Quad t = a - b;
    const Quad u = c + d;
    const Quad v = c - d;
    out[0] = s + u;
    out[1] = plusTurned<inverse> (t, v);
    out[2] = s - u;
    out[3] = minusTurned<inverse> (t, v);
}

/** How the final pass writes the destination: interleaved points, or the group-split layout. */
enum class PassOutput
{
    interleaved,
    splitUnaligned
};

/** Pass outputs go through a sink that takes the float index of a quad in the group-split layout. */
struct WorkAreaSink
{
    float* base;
    void put (std::uint64_t index, Quad q) const noexcept { storeQuad (base + index, q); }
};

struct InterleavedSink
{
    float* base;
    void put (std::uint64_t index, Quad q) const noexcept { storeQuadInterleaved (base + index, q); }
};

struct SplitUnalignedSink
{
    float* base;
    void put (std::uint64_t index, Quad q) const noexcept { storeQuadSplitUnaligned (base + index, q); }
};

/** A sink that multiplies every value by the plan's scale on its way out: the products of a separate
    scaling pass, without the pass. */
template <typename Sink>
struct ScaledSink
{
    Sink sink;
    V factor;
    void put (std::uint64_t index, Quad q) const noexcept { sink.put (index, { O::mul (q.re, factor), O::mul (q.im, factor) }); }
};

/** One radix-4 butterfly of a pass on the quads at float indices i0 + r step, r = 0 .. 3. */
template <bool inverse, typename Sink>
inline __attribute__ ((always_inline)) void radix4Butterfly (const float* area, Sink out, std::uint64_t i0, std::uint64_t step, const float* record) noexcept
{
    const Quad a = loadQuad (area + i0);
    const Quad b = timesRecord<inverse> (loadQuad (area + i0 + step), record + 8);
    const Quad c = timesRecord<inverse> (loadQuad (area + i0 + 2 * step), record);
    const Quad d = timesRecord<inverse> (loadQuad (area + i0 + 3 * step), record + 16);
    Quad result[4];
    butterflyA<inverse> (a, b, c, d, result);
#pragma GCC unroll 4
    for (int r = 0; r < 4; ++r)
        out.put (i0 + r * step, result[r]);
}

template <bool inverse, typename Sink>
void radix4Pass (float* area, Sink out, std::uint64_t points, std::uint64_t length, const float* records) noexcept
{
    // Length 4 (the second pass): one butterfly a run and one record for all, in one flat loop.
    if (length == 4)
    {
        for (std::uint64_t base = 0; base < points; base += 16)
            radix4Butterfly<inverse> (area, out, 2 * base, 8, records);
        return;
    }
    for (std::uint64_t base = 0; base < points; base += 4 * length)
    {
        const float* record = records;
        for (std::uint64_t j = 0; j < length; j += 4, record += 24)
            radix4Butterfly<inverse> (area, out, 2 * (base + j), 2 * length, record);
    }
}

/** One radix-8 butterfly of a pass on the quads at float indices i0 + r step, r = 0 .. 7. The
    odd half (rows 4-7, exponents 1, 5, 3, 7) is transformed first and parked in a small buffer of
    its own; the even half (rows 0-3) then joins it from there. Sixteen registers hold one whole
    butterfly with nothing to spare, so parking half of it costs fewer moves than the spills it
    replaces, and gives the same values. The buffer is not the odd rows themselves: at the long
    lengths of the last passes those lie a multiple of 4 KiB from the even rows, whose loads follow
    the parking stores at once and can be held back by them as if they overlapped (parking in the
    rows measured slower at real order 12). */
template <bool inverse, typename Sink>
inline __attribute__ ((always_inline)) void radix8Butterfly (float* area, Sink out, std::uint64_t i0, std::uint64_t step,
                                                             const float* record, V h, float* parked) noexcept
{
    {
        const Quad r1 = timesRecord<inverse> (loadQuad (area + i0 + 4 * step), record);
        const Quad r5 = timesRecord<inverse> (loadQuad (area + i0 + 5 * step), record + 32);
        const Quad r3 = timesRecord<inverse> (loadQuad (area + i0 + 6 * step), record + 16);
        const Quad r7 = timesRecord<inverse> (loadQuad (area + i0 + 7 * step), record + 48);
        Quad odd[4];
        butterflyA<inverse> (r1, r5, r3, r7, odd);
        storeQuad (parked, odd[0]);
        storeQuad (parked + 8, eighth1<inverse> (odd[1], h));
        storeQuad (parked + 16, odd[2]);
        storeQuad (parked + 24, eighth3<inverse> (odd[3], h));
    }
    const Quad r0 = loadQuad (area + i0);
    const Quad r4 = timesRecord<inverse> (loadQuad (area + i0 + step), record + 24);
    const Quad r2 = timesRecord<inverse> (loadQuad (area + i0 + 2 * step), record + 8);
    const Quad r6 = timesRecord<inverse> (loadQuad (area + i0 + 3 * step), record + 40);
    Quad even[4];
    butterflyA<inverse> (r0, r4, r2, r6, even);
#pragma GCC unroll 4
    for (int s = 0; s < 4; ++s)
    {
        const Quad odds = loadQuad (parked + 8 * s);
        // Row 2 of the odd half is parked before its quarter turn, which the join applies.
        out.put (i0 + s * step, s == 2 ? plusTurned<inverse> (even[s], odds) : even[s] + odds);
        out.put (i0 + (s + 4) * step, s == 2 ? minusTurned<inverse> (even[s], odds) : even[s] - odds);
    }
}

template <bool inverse, typename Sink>
void radix8Pass (float* area, Sink out, std::uint64_t points, std::uint64_t length, const float* records) noexcept
{
    const V h = eighthTurnConstant();
    alignas (16) float parked[32];
    // Length 4 (the second pass): one butterfly a run and one record for all, in one flat loop.
    if (length == 4)
    {
        for (std::uint64_t base = 0; base < points; base += 32)
            radix8Butterfly<inverse> (area, out, 2 * base, 8, records, h, parked);
        return;
    }
    for (std::uint64_t base = 0; base < points; base += 8 * length)
    {
        const float* record = records;
        for (std::uint64_t j = 0; j < length; j += 4, record += 56)
            radix8Butterfly<inverse> (area, out, 2 * (base + j), 2 * length, record, h, parked);
    }
}

template <bool inverse, typename Sink>
void runPass (int radix, float* area, Sink out, std::uint64_t points, std::uint64_t length, const float* records) noexcept
{
    if (radix == 4)
        radix4Pass<inverse> (area, out, points, length, records);
    else
        radix8Pass<inverse> (area, out, points, length, records);
}

/** Runs every pass after the first on the work area; the last one writes into `last`. */
template <bool inverse, typename Sink>
void runLaterPassesInto (float* area, std::uint64_t points, const float* twiddles, Sink last) noexcept
{
    int log2Points = 0;
    while ((1ull << log2Points) < points)
        ++log2Points;
    int radices[16];
    const int passes = wholeTransformPassRadices (log2Points, radices);
    std::uint64_t length = 4;
    const float* records = twiddles;
    for (int pass = 0; pass < passes; ++pass)
    {
        const int radix = radices[pass];
        if (pass < passes - 1)
            runPass<inverse> (radix, area, WorkAreaSink { area }, points, length, records);
        else
            runPass<inverse> (radix, area, last, points, length, records);
        records += (radix == 4 ? 24 : 56) * (length / 4);
        length *= static_cast<std::uint64_t> (radix);
    }
}

template <bool inverse>
void runLaterPasses (float* area, float* out, std::uint64_t points, const float* twiddles, PassOutput finalOutput) noexcept
{
    if (finalOutput == PassOutput::interleaved)
        runLaterPassesInto<inverse> (area, points, twiddles, InterleavedSink { out });
    else
        runLaterPassesInto<inverse> (area, points, twiddles, SplitUnalignedSink { out });
}

template <bool inverse>
V turnInterleaved (V v) noexcept
{
    const V swapped = O::swapPairs (v);
    const V mask = inverse ? O::evenSignMask() : O::oddSignMask();
    return O::flip (swapped, mask);
}

/** Pass A on four two-point vectors; writes the two groups they feed in the group-split layout. */
template <bool inverse>
void gatherButterfly (V a, V b, V c, V d, float* lowGroup, float* highGroup) noexcept
{
    const V s = O::add (a, b);
    const V t = O::sub (a, b);
    const V u = O::add (c, d);
    const V v = O::sub (c, d);
    const V o0 = O::add (s, u);
    const V o1 = O::add (t, turnInterleaved<inverse> (v));
    const V o2 = O::sub (s, u);
    const V o3 = O::sub (t, turnInterleaved<inverse> (v));
    const V lo01 = O::unpackLow (o0, o1);
    const V lo23 = O::unpackLow (o2, o3);
    const V hi01 = O::unpackHigh (o0, o1);
    const V hi23 = O::unpackHigh (o2, o3);
    O::store (lowGroup, O::lowHalves (lo01, lo23));
    O::store (lowGroup + 4, O::highHalves (lo01, lo23));
    O::store (highGroup, O::lowHalves (hi01, hi23));
    O::store (highGroup + 4, O::highHalves (hi01, hi23));
}

/** Step t of the first pass: sixteen points through the index table into four groups. */
template <bool inverse>
inline __attribute__ ((always_inline)) void gatherStep (const float* src, float* area, std::uint64_t points, std::uint64_t t, const std::int32_t* indexTable) noexcept
{
    const std::uint64_t q = 2 * (points / 4);
    const std::uint64_t r1 = t == 0 ? 0 : static_cast<std::uint64_t> (indexTable[4 * t]);
    const std::uint64_t r2 = static_cast<std::uint64_t> (indexTable[4 * t + 2]);
    for (int half = 0; half < 2; ++half)
    {
        const float* p = src + 2 * (half == 0 ? r1 : r2);
        float* low = area + 16 * t + 8 * half;
        gatherButterfly<inverse> (O::loadu (p), O::loadu (p + 2 * q), O::loadu (p + q), O::loadu (p + 3 * q), low,
                                  low + points);
    }
}

template <bool inverse>
void gatherFirstPass (const float* src, float* area, std::uint64_t points, const std::int32_t* indexTable) noexcept
{
    for (std::uint64_t t = 0; t < points / 16; ++t)
        gatherStep<inverse> (src, area, points, t, indexTable);
}

/** Points of the smallest whole transform of the real transforms (real order 7). */
constexpr std::uint64_t smallestWholePoints = 64;

/** The whole transform of 64 points, its pass plan (radix 4, 4, 4) built in: the butterflies, twiddle
    records and order of operations of the general form, so the same bits, with every count and
    offset fixed, so that the three passes run straight, without loop counters, pass plan or
    dispatch; the last pass writes through `last`. */
template <bool inverse, typename Sink>
void sixtyFourPoints (const float* src, float* area, const float* twiddles, const std::int32_t* indexTable, Sink last) noexcept
{
    constexpr std::uint64_t points = smallestWholePoints;
#pragma GCC unroll 4
    for (std::uint64_t t = 0; t < points / 16; ++t)
        gatherStep<inverse> (src, area, points, t, indexTable);
    // Length 4: one record for the four butterflies; length 16: one record a butterfly.
#pragma GCC unroll 4
    for (std::uint64_t b = 0; b < 4; ++b)
        radix4Butterfly<inverse> (area, WorkAreaSink { area }, 32 * b, 8, twiddles);
#pragma GCC unroll 4
    for (std::uint64_t j = 0; j < 4; ++j)
        radix4Butterfly<inverse> (area, last, 8 * j, 32, twiddles + 24 + 24 * j);
}

/** The 8-point transform, src to dst (which may be src): no table, every value read first. */
template <bool inverse>
void eightPointTransform (const float* src, float* dst) noexcept
{
    float re[8];
    float im[8];
    for (int i = 0; i < 8; ++i)
    {
        re[i] = src[2 * i];
        im[i] = src[2 * i + 1];
    }
    // Four-point transforms of the even points (e) and of the odd points (o).
    float er[4], ei[4], orr[4], oi[4];
    for (int half = 0; half < 2; ++half)
    {
        const int p = half;
        const float sr = re[p] + re[p + 4], si = im[p] + im[p + 4];
        const float tr = re[p] - re[p + 4], ti = im[p] - im[p + 4];
        const float ur = re[p + 2] + re[p + 6], ui = im[p + 2] + im[p + 6];
        const float vr = re[p + 2] - re[p + 6], vi = im[p + 2] - im[p + 6];
        // -i v forward, +i v inverse
        const float jr = inverse ? -vi : vi;
        const float ji = inverse ? vr : -vr;
        float* outR = half == 0 ? er : orr;
        float* outI = half == 0 ? ei : oi;
        outR[0] = sr + ur;
        outI[0] = si + ui;
        outR[1] = tr + jr;
        outI[1] = ti + ji;
        outR[2] = sr - ur;
        outI[2] = si - ui;
        outR[3] = tr - jr;
        outI[3] = ti - ji;
    }
    const float h = O::firstLane (eighthTurnConstant());
    // Odd terms times W_8^k (conjugated in the inverse).
    const float wr[4] = { orr[0], inverse ? h * (orr[1] - oi[1]) : h * (orr[1] + oi[1]), inverse ? -oi[2] : oi[2],
                          inverse ? -h * (orr[3] + oi[3]) : h * (oi[3] - orr[3]) };
    const float wi[4] = { oi[0], inverse ? h * (orr[1] + oi[1]) : h * (oi[1] - orr[1]), inverse ? orr[2] : -orr[2],
                          inverse ? h * (orr[3] - oi[3]) : -h * (orr[3] + oi[3]) };
    for (int k = 0; k < 4; ++k)
    {
        dst[2 * k] = er[k] + wr[k];
        dst[2 * k + 1] = ei[k] + wi[k];
        dst[2 * (k + 4)] = er[k] - wr[k];
        dst[2 * (k + 4) + 1] = ei[k] - wi[k];
    }
}

template <bool inverse>
void wholeTransform (const float* src, float* dst, std::uint64_t points, const float* twiddles,
                     const std::int32_t* indexTable, float* work) noexcept
{
    if (points == 8)
    {
        eightPointTransform<inverse> (src, dst);
        return;
    }
    const bool dstAligned = (reinterpret_cast<std::uintptr_t> (dst) & 15) == 0;
    float* area = (src != dst && dstAligned) ? dst : work;
    if (points == smallestWholePoints)
    {
        sixtyFourPoints<inverse> (src, area, twiddles, indexTable, InterleavedSink { dst });
        return;
    }
    gatherFirstPass<inverse> (src, area, points, indexTable);
    runLaterPasses<inverse> (area, dst, points, twiddles, PassOutput::interleaved);
}

/** The whole transform into dst through the last pass's sink (made from dst's pointer). */
template <bool inverse, typename MakeSink>
void wholeTransformInto (const float* src, float* dst, std::uint64_t points, const float* twiddles,
                         const std::int32_t* indexTable, float* work, MakeSink makeSink) noexcept
{
    const bool dstAligned = (reinterpret_cast<std::uintptr_t> (dst) & 15) == 0;
    float* area = (src != dst && dstAligned) ? dst : work;
    if (points == smallestWholePoints)
    {
        sixtyFourPoints<inverse> (src, area, twiddles, indexTable, makeSink (dst));
        return;
    }
    gatherFirstPass<inverse> (src, area, points, indexTable);
    runLaterPassesInto<inverse> (area, points, twiddles, makeSink (dst));
}

/** The forward whole transform whose last pass leaves dst in the group-split layout (for the real
    split step that reads it so), times `scale` unless it is 1: the values of the interleaved
    transform and a scaling pass. */
void wholeForwardIntoGroups (const float* src, float* dst, std::uint64_t points, const float* twiddles,
                             const std::int32_t* indexTable, float* work, float scale) noexcept
{
    const bool dstAligned = (reinterpret_cast<std::uintptr_t> (dst) & 15) == 0;
    const V factor = O::set1 (scale);
    if (dstAligned && scale == 1.0f)
        wholeTransformInto<false> (src, dst, points, twiddles, indexTable, work, [] (float* d) { return WorkAreaSink { d }; });
    else if (dstAligned)
        wholeTransformInto<false> (src, dst, points, twiddles, indexTable, work,
                                   [factor] (float* d) { return ScaledSink<WorkAreaSink> { { d }, factor }; });
    else if (scale == 1.0f)
        wholeTransformInto<false> (src, dst, points, twiddles, indexTable, work, [] (float* d) { return SplitUnalignedSink { d }; });
    else
        wholeTransformInto<false> (src, dst, points, twiddles, indexTable, work,
                                   [factor] (float* d) { return ScaledSink<SplitUnalignedSink> { { d }, factor }; });
}

/** The inverse whole transform in place on data, its last pass multiplying by `scale`. */
void wholeInverseScaled (float* data, std::uint64_t points, const float* twiddles, const std::int32_t* indexTable,
                         float* work, float scale) noexcept
{
    const V factor = O::set1 (scale);
    wholeTransformInto<true> (data, data, points, twiddles, indexTable, work,
                              [factor] (float* d) { return ScaledSink<InterleavedSink> { { d }, factor }; });
}

template <bool inverse>
void passesOnBitReversed (float* data, std::uint64_t points, const float* twiddles, float* work, int layout) noexcept
{
    const bool aligned = (reinterpret_cast<std::uintptr_t> (data) & 15) == 0;
    float* area = aligned ? data : work;
    for (std::uint64_t g = 0; g < points; g += 4)
    {
        float in[8];
        for (int i = 0; i < 8; ++i)
            in[i] = data[2 * g + i];
        const float ar = in[0], ai = in[1], br = in[2], bi = in[3], cr = in[4], ci = in[5], dr = in[6], di = in[7];
        const float sr = ar + br, si = ai + bi, tr = ar - br, ti = ai - bi;
        const float ur = cr + dr, ui = ci + di, vr = cr - dr, vi = ci - di;
        const float jvr = inverse ? -vi : vi;
        const float jvi = inverse ? vr : -vr;
        float* out = area + 2 * g;
        out[0] = sr + ur;
        out[1] = tr + jvr;
        out[2] = sr - ur;
        out[3] = tr - jvr;
        out[4] = si + ui;
        out[5] = ti + jvi;
        out[6] = si - ui;
        out[7] = ti - jvi;
    }
    const PassOutput output = layout == 1 ? PassOutput::interleaved : PassOutput::splitUnaligned;
    runLaterPasses<inverse> (area, data, points, twiddles, output);
}

} // namespace

void complexFftForward (const float* src, float* dst, std::uint64_t complexPoints, const float* twiddleTable,
                        const std::int32_t* indexTable, float* work) noexcept
{
    wholeTransform<false> (src, dst, complexPoints, twiddleTable, indexTable, work);
}

void complexFftInverse (const float* src, float* dst, std::uint64_t complexPoints, const float* twiddleTable,
                        const std::int32_t* indexTable, float* work) noexcept
{
    wholeTransform<true> (src, dst, complexPoints, twiddleTable, indexTable, work);
}

void complexFftForwardPasses (float* data, std::uint64_t complexPoints, const float* twiddleTable, float* work,
                              int layout) noexcept
{
    passesOnBitReversed<false> (data, complexPoints, twiddleTable, work, layout);
}

void complexFftInversePasses (float* data, std::uint64_t complexPoints, const float* twiddleTable, float* work,
                              int layout) noexcept
{
    passesOnBitReversed<true> (data, complexPoints, twiddleTable, work, layout);
}
