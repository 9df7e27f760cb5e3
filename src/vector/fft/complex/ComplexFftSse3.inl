// Class-1 complex FFT core: whole transforms (gather through the index table, radix-4 and
// radix-8 passes in the group-split layout, final pass to the destination), pass routines over
// bit-reversed data, and the class's scaling step. Included inside the class-1 namespace after
// RealFftTablesSse3.inl. Group-split layout: runs of four points, four real parts then four
// imaginary parts; the work area is always 16-byte aligned.

namespace
{
struct Quad
{
    __m128 re;
    __m128 im;
};

Quad loadQuad (const float* p) noexcept { return { _mm_load_ps (p), _mm_load_ps (p + 4) }; }

void storeQuad (float* p, Quad q) noexcept
{
    _mm_store_ps (p, q.re);
    _mm_store_ps (p + 4, q.im);
}

void storeQuadInterleaved (float* p, Quad q) noexcept
{
    _mm_storeu_ps (p, _mm_unpacklo_ps (q.re, q.im));
    _mm_storeu_ps (p + 4, _mm_unpackhi_ps (q.re, q.im));
}

void storeQuadSplitUnaligned (float* p, Quad q) noexcept
{
    _mm_storeu_ps (p, q.re);
    _mm_storeu_ps (p + 4, q.im);
}

Quad operator+ (Quad a, Quad b) noexcept { return { _mm_add_ps (a.re, b.re), _mm_add_ps (a.im, b.im) }; }
Quad operator- (Quad a, Quad b) noexcept { return { _mm_sub_ps (a.re, b.re), _mm_sub_ps (a.im, b.im) }; }

__m128 negativeZero() noexcept { return _mm_set1_ps (-0.0f); }

template <bool inverse>
Quad turnQuad (Quad v) noexcept
{
    if (inverse)
        return { _mm_xor_ps (v.im, negativeZero()), v.re };
    return { v.im, _mm_xor_ps (v.re, negativeZero()) };
}

/** z times the record pair (cos, -sin), or times its conjugate in the inverse. */
template <bool inverse>
Quad timesRecord (Quad z, const float* record) noexcept
{
    const __m128 wr = _mm_load_ps (record);
    const __m128 wi = _mm_load_ps (record + 4);
    if (inverse)
        return { _mm_add_ps (_mm_mul_ps (z.re, wr), _mm_mul_ps (z.im, wi)),
                 _mm_sub_ps (_mm_mul_ps (z.im, wr), _mm_mul_ps (z.re, wi)) };
    return { _mm_sub_ps (_mm_mul_ps (z.re, wr), _mm_mul_ps (z.im, wi)),
             _mm_add_ps (_mm_mul_ps (z.re, wi), _mm_mul_ps (z.im, wr)) };
}

/** The radix-8 rotation constant: one unit in the last place above the float nearest to sqrt(1/2). */
__m128 eighthTurnConstant() noexcept { return _mm_castsi128_ps (_mm_set1_epi32 (0x3F3504F4)); }

template <bool inverse>
Quad eighth1 (Quad z, __m128 h) noexcept
{
    if (inverse)
        return { _mm_mul_ps (h, _mm_sub_ps (z.re, z.im)), _mm_mul_ps (h, _mm_add_ps (z.re, z.im)) };
    return { _mm_mul_ps (h, _mm_add_ps (z.re, z.im)), _mm_mul_ps (h, _mm_sub_ps (z.im, z.re)) };
}

template <bool inverse>
Quad eighth3 (Quad z, __m128 h) noexcept
{
    const __m128 negH = _mm_xor_ps (h, negativeZero());
    if (inverse)
        return { _mm_mul_ps (negH, _mm_add_ps (z.re, z.im)), _mm_mul_ps (h, _mm_sub_ps (z.re, z.im)) };
    return { _mm_mul_ps (h, _mm_sub_ps (z.im, z.re)), _mm_mul_ps (negH, _mm_add_ps (z.re, z.im)) };
}

template <bool inverse>
void butterflyA (Quad a, Quad b, Quad c, Quad d, Quad* out) noexcept
{
    const Quad s = a + b;
    const Quad t = a - b;
    const Quad u = c + d;
    const Quad v = c - d;
    out[0] = s + u;
    out[1] = t + turnQuad<inverse> (v);
    out[2] = s - u;
    out[3] = t - turnQuad<inverse> (v);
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

template <bool inverse, typename Sink>
void radix4Pass (const float* area, Sink out, std::uint64_t points, std::uint64_t length, const float* records) noexcept
{
    for (std::uint64_t base = 0; base < points; base += 4 * length)
    {
        const float* record = records;
        for (std::uint64_t j = 0; j < length; j += 4, record += 24)
        {
            const std::uint64_t i0 = 2 * (base + j);
            const std::uint64_t step = 2 * length;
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
    }
}

template <bool inverse, typename Sink>
void radix8Pass (const float* area, Sink out, std::uint64_t points, std::uint64_t length, const float* records) noexcept
{
    static const int blockExponent[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
    const __m128 h = eighthTurnConstant();
    for (std::uint64_t base = 0; base < points; base += 8 * length)
    {
        const float* record = records;
        for (std::uint64_t j = 0; j < length; j += 4, record += 56)
        {
            const std::uint64_t i0 = 2 * (base + j);
            const std::uint64_t step = 2 * length;
            Quad rotated[8];
            rotated[0] = loadQuad (area + i0);
#pragma GCC unroll 8
            for (int r = 1; r < 8; ++r)
            {
                const int q = blockExponent[r];
                rotated[q] = timesRecord<inverse> (loadQuad (area + i0 + r * step), record + 8 * (q - 1));
            }
            Quad even[4];
            Quad odd[4];
            butterflyA<inverse> (rotated[0], rotated[4], rotated[2], rotated[6], even);
            butterflyA<inverse> (rotated[1], rotated[5], rotated[3], rotated[7], odd);
            const Quad odds[4] = { odd[0], eighth1<inverse> (odd[1], h), turnQuad<inverse> (odd[2]),
                                   eighth3<inverse> (odd[3], h) };
#pragma GCC unroll 4
            for (int s = 0; s < 4; ++s)
            {
                out.put (i0 + s * step, even[s] + odds[s]);
                out.put (i0 + (s + 4) * step, even[s] - odds[s]);
            }
        }
    }
}

template <bool inverse, typename Sink>
void runPass (int radix, const float* area, Sink out, std::uint64_t points, std::uint64_t length, const float* records) noexcept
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
__m128 turnInterleaved (__m128 v) noexcept
{
    const __m128 swapped = _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 3, 0, 1));
    const __m128 mask = inverse ? _mm_setr_ps (-0.0f, 0.0f, -0.0f, 0.0f) : _mm_setr_ps (0.0f, -0.0f, 0.0f, -0.0f);
    return _mm_xor_ps (swapped, mask);
}

/** Pass A on four two-point vectors; writes the two groups they feed in the group-split layout. */
template <bool inverse>
void gatherButterfly (__m128 a, __m128 b, __m128 c, __m128 d, float* lowGroup, float* highGroup) noexcept
{
    const __m128 s = _mm_add_ps (a, b);
    const __m128 t = _mm_sub_ps (a, b);
    const __m128 u = _mm_add_ps (c, d);
    const __m128 v = _mm_sub_ps (c, d);
    const __m128 o0 = _mm_add_ps (s, u);
    const __m128 o1 = _mm_add_ps (t, turnInterleaved<inverse> (v));
    const __m128 o2 = _mm_sub_ps (s, u);
    const __m128 o3 = _mm_sub_ps (t, turnInterleaved<inverse> (v));
    const __m128 lo01 = _mm_unpacklo_ps (o0, o1);
    const __m128 lo23 = _mm_unpacklo_ps (o2, o3);
    const __m128 hi01 = _mm_unpackhi_ps (o0, o1);
    const __m128 hi23 = _mm_unpackhi_ps (o2, o3);
    _mm_store_ps (lowGroup, _mm_movelh_ps (lo01, lo23));
    _mm_store_ps (lowGroup + 4, _mm_movehl_ps (lo23, lo01));
    _mm_store_ps (highGroup, _mm_movelh_ps (hi01, hi23));
    _mm_store_ps (highGroup + 4, _mm_movehl_ps (hi23, hi01));
}

template <bool inverse>
void gatherFirstPass (const float* src, float* area, std::uint64_t points, const std::int32_t* indexTable) noexcept
{
    const std::uint64_t q = 2 * (points / 4);
    const std::uint64_t steps = points / 16;
    for (std::uint64_t t = 0; t < steps; ++t)
    {
        const std::uint64_t r1 = t == 0 ? 0 : static_cast<std::uint64_t> (indexTable[4 * t]);
        const std::uint64_t r2 = static_cast<std::uint64_t> (indexTable[4 * t + 2]);
        for (int half = 0; half < 2; ++half)
        {
            const float* p = src + 2 * (half == 0 ? r1 : r2);
            float* low = area + 16 * t + 8 * half;
            gatherButterfly<inverse> (_mm_loadu_ps (p), _mm_loadu_ps (p + 2 * q), _mm_loadu_ps (p + q),
                                      _mm_loadu_ps (p + 3 * q), low, low + points);
        }
    }
}

template <bool inverse>
void wholeTransform (const float* src, float* dst, std::uint64_t points, const float* twiddles,
                     const std::int32_t* indexTable, float* work) noexcept
{
    const bool dstAligned = (reinterpret_cast<std::uintptr_t> (dst) & 15) == 0;
    float* area = (src != dst && dstAligned) ? dst : work;
    gatherFirstPass<inverse> (src, area, points, indexTable);
    runLaterPasses<inverse> (area, dst, points, twiddles, PassOutput::interleaved);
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

VectorStatus realFftScale (float factor, float* data, std::int32_t count) noexcept
{
    if (data == nullptr)
        return nullPointer;
    if (count < 1)
        return badLength;
    if (factor == 1.0f)
        return ok;
    if (factor == 0.0f)
        return vectorZero (data, count);
    vectorScaleInPlaceKernel (factor, data, count);
    return ok;
}
