// Class-1 complex FFT of split arrays (one array of real parts, one of imaginary parts): whole
// transforms gathering through the index table and pass routines over bit-reversed arrays. The
// passes and twiddle records are those of the interleaved core; the work buffer always holds the
// group-split layout between the first and the final pass, so the arrays need no alignment and
// the destination may be the source. Included inside the class-1 namespace after ComplexFftSse3.inl.

namespace
{
struct SplitArraysSink
{
    float* re;
    float* im;
    void put (std::uint64_t index, Quad q) const noexcept
    {
        _mm_storeu_ps (re + index / 2, q.re);
        _mm_storeu_ps (im + index / 2, q.im);
    }
};

void transpose4 (__m128& a, __m128& b, __m128& c, __m128& d) noexcept
{
    const __m128 ab0 = _mm_unpacklo_ps (a, b);
    const __m128 ab1 = _mm_unpackhi_ps (a, b);
    const __m128 cd0 = _mm_unpacklo_ps (c, d);
    const __m128 cd1 = _mm_unpackhi_ps (c, d);
    a = _mm_movelh_ps (ab0, cd0);
    b = _mm_movehl_ps (cd0, ab0);
    c = _mm_movelh_ps (ab1, cd1);
    d = _mm_movehl_ps (cd1, ab1);
}

/** Pass A lane by lane on four quads (lane = one group of four points a, b, c, d), then each
    lane's four results as one run of the group-split layout at runs[lane]. */
template <bool inverse>
void splitButterflyA (Quad a, Quad b, Quad c, Quad d, float* const runs[4]) noexcept
{
    Quad out[4];
    butterflyA<inverse> (a, b, c, d, out);
    transpose4 (out[0].re, out[1].re, out[2].re, out[3].re);
    transpose4 (out[0].im, out[1].im, out[2].im, out[3].im);
    for (int lane = 0; lane < 4; ++lane)
        storeQuad (runs[lane], out[lane]);
}

Quad loadSplitQuad (const float* re, const float* im, std::uint64_t at) noexcept
{
    return { _mm_loadu_ps (re + at), _mm_loadu_ps (im + at) };
}

/** Direct 8-point transform of a sequence already in bit-reversed order (rev holds pairs). */
template <bool inverse>
void eightPointsFromBitReversed (const float* rev, float* dstRe, float* dstIm) noexcept
{
    const float h = _mm_cvtss_f32 (eighthTurnConstant());
    float e[8];
    float o[8];
    for (int half = 0; half < 2; ++half)
    {
        const float* p = rev + 8 * half;
        float* out = half == 0 ? e : o;
        const float sr = p[0] + p[2], si = p[1] + p[3], tr = p[0] - p[2], ti = p[1] - p[3];
        const float ur = p[4] + p[6], ui = p[5] + p[7], vr = p[4] - p[6], vi = p[5] - p[7];
        const float jvr = inverse ? -vi : vi;
        const float jvi = inverse ? vr : -vr;
        out[0] = sr + ur;
        out[1] = si + ui;
        out[2] = tr + jvr;
        out[3] = ti + jvi;
        out[4] = sr - ur;
        out[5] = si - ui;
        out[6] = tr - jvr;
        out[7] = ti - jvi;
    }
    // o[k] times the eighth turn to the power k, with the signs of the direction.
    float w[8];
    w[0] = o[0];
    w[1] = o[1];
    w[2] = inverse ? h * (o[2] - o[3]) : h * (o[2] + o[3]);
    w[3] = inverse ? h * (o[2] + o[3]) : h * (o[3] - o[2]);
    w[4] = inverse ? -o[5] : o[5];
    w[5] = inverse ? o[4] : -o[4];
    w[6] = inverse ? -h * (o[6] + o[7]) : h * (o[7] - o[6]);
    w[7] = inverse ? h * (o[6] - o[7]) : -h * (o[6] + o[7]);
    for (int k = 0; k < 4; ++k)
    {
        const float re = e[2 * k], im = e[2 * k + 1];
        dstRe[k] = re + w[2 * k];
        dstIm[k] = im + w[2 * k + 1];
        dstRe[k + 4] = re - w[2 * k];
        dstIm[k + 4] = im - w[2 * k + 1];
    }
}

template <bool inverse>
void splitWhole (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::int32_t points,
                 const float* twiddles, const std::int32_t* indexTable, float* work) noexcept
{
    const std::uint64_t m = static_cast<std::uint64_t> (points);
    if (m == 8)
    {
        static const int order8[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
        float rev[16];
        for (int i = 0; i < 8; ++i)
        {
            rev[2 * i] = srcRe[order8[i]];
            rev[2 * i + 1] = srcIm[order8[i]];
        }
        eightPointsFromBitReversed<inverse> (rev, dstRe, dstIm);
        return;
    }
    const std::uint64_t quarter = m / 4;
    const std::uint64_t runsPerQuarter = m / 16;
    for (std::uint64_t t = 0; t < runsPerQuarter; ++t)
    {
        // Load c reads 4s + c*M/4 with s = rev(t); its lane u lands at bit-reversed position
        // 4t + rev2(u)*M/4 + rev2(c), so loads 0, 2, 1, 3 are the points a, b, c, d of pass A.
        const std::uint64_t s = static_cast<std::uint64_t> (indexTable[4 * t]) * 2;
        const Quad l0 = loadSplitQuad (srcRe, srcIm, s);
        const Quad l1 = loadSplitQuad (srcRe, srcIm, s + quarter);
        const Quad l2 = loadSplitQuad (srcRe, srcIm, s + 2 * quarter);
        const Quad l3 = loadSplitQuad (srcRe, srcIm, s + 3 * quarter);
        float* const runs[4] = { work + 8 * t, work + 8 * t + m, work + 8 * t + m / 2, work + 8 * t + 3 * m / 2 };
        splitButterflyA<inverse> (l0, l2, l1, l3, runs);
    }
    runLaterPassesInto<inverse> (work, m, twiddles, SplitArraysSink { dstRe, dstIm });
}

template <bool inverse>
void splitPasses (float* re, float* im, std::uint64_t points, const float* twiddles, float* work) noexcept
{
    if (points == 8)
    {
        float rev[16];
        for (int i = 0; i < 8; ++i)
        {
            rev[2 * i] = re[i];
            rev[2 * i + 1] = im[i];
        }
        eightPointsFromBitReversed<inverse> (rev, re, im);
        return;
    }
    for (std::uint64_t g = 0; g < points; g += 16)
    {
        Quad q[4];
        for (int i = 0; i < 4; ++i)
            q[i] = loadSplitQuad (re, im, g + 4 * static_cast<std::uint64_t> (i));
        // Lane i of q[c] becomes point c of group g/4 + i.
        transpose4 (q[0].re, q[1].re, q[2].re, q[3].re);
        transpose4 (q[0].im, q[1].im, q[2].im, q[3].im);
        float* const runs[4] = { work + 2 * g, work + 2 * g + 8, work + 2 * g + 16, work + 2 * g + 24 };
        splitButterflyA<inverse> (q[0], q[1], q[2], q[3], runs);
    }
    runLaterPassesInto<inverse> (work, points, twiddles, SplitArraysSink { re, im });
}
} // namespace

void complexFftSplitForward (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::int32_t complexPoints,
                             const float* twiddleTable, const std::int32_t* indexTable, float* work) noexcept
{
    splitWhole<false> (srcRe, srcIm, dstRe, dstIm, complexPoints, twiddleTable, indexTable, work);
}

void complexFftSplitInverse (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::int32_t complexPoints,
                             const float* twiddleTable, const std::int32_t* indexTable, float* work) noexcept
{
    splitWhole<true> (srcRe, srcIm, dstRe, dstIm, complexPoints, twiddleTable, indexTable, work);
}

void complexFftSplitForwardPasses (float* re, float* im, std::uint64_t complexPoints, const float* twiddleTable,
                                   float* work) noexcept
{
    splitPasses<false> (re, im, complexPoints, twiddleTable, work);
}

void complexFftSplitInversePasses (float* re, float* im, std::uint64_t complexPoints, const float* twiddleTable,
                                   float* work) noexcept
{
    splitPasses<true> (re, im, complexPoints, twiddleTable, work);
}
