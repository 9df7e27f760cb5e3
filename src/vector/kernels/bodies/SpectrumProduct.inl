// Product of two packed real spectra [DC, Nyquist, Re1, Im1, ...] (odd lengths: no Nyquist).
// Each complex part is two products rounded to float and their difference or sum rounded to
// float, never fused: every class gives the same bits.

/** Pairs of the layout: where they start (1 or 2) and how many there are. */
inline std::int32_t firstPair (std::int32_t n) noexcept { return (n & 1) == 0 ? 2 : 1; }
inline std::int32_t pairCount (std::int32_t n) noexcept { return n < 2 ? 0 : (n - firstPair (n)) / 2; }

/** Keeps a rounded product in a register: the compiler otherwise fuses a multiply with the
    following add or subtract (as fused multiply-add-subtract in class 6) despite the build's
    ban on contraction. */
// clang-format off
template <class T>
inline void keepRounded (T& v) noexcept { __asm__ ("" : "+x" (v)); }
// clang-format on

inline void multiplyPair (const float* x, const float* y, float* d) noexcept
{
    const float a = x[0], b = x[1], c = y[0], e = y[1];
    float ac = a * c, be = b * e, ae = a * e, bc = b * c;
    keepRounded (ac);
    keepRounded (be);
    keepRounded (ae);
    keepRounded (bc);
    d[0] = ac - be;
    d[1] = ae + bc;
}

/** The real bins: DC, and Nyquist for an even length of 2 or more. */
inline void multiplyRealBins (const float* x, const float* y, float* d, std::int32_t n) noexcept
{
    d[0] = x[0] * y[0];
    if (n >= 2 && (n & 1) == 0)
        d[1] = x[1] * y[1];
}

/** Class 0: two pairs a step in one register (SSE2 has no subtract-add: the imaginary-part
    products of the real lanes change sign, and a - b equals a + (-b) exactly). */
inline void spectrumPairsClass0 (const float* x, const float* y, float* d, std::int32_t pairs) noexcept
{
    const __m128 negateReal = _mm_castsi128_ps (_mm_setr_epi32 (static_cast<int> (0x80000000u), 0, static_cast<int> (0x80000000u), 0));
    std::int32_t p = 0;
    for (; pairs - p >= 2; p += 2)
    {
        const __m128 u = _mm_loadu_ps (x + 2 * p), v = _mm_loadu_ps (y + 2 * p);
        const __m128 re = _mm_shuffle_ps (u, u, _MM_SHUFFLE (2, 2, 0, 0)), im = _mm_shuffle_ps (u, u, _MM_SHUFFLE (3, 3, 1, 1));
        __m128 real = _mm_mul_ps (re, v), imaginary = _mm_mul_ps (im, _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 3, 0, 1)));
        keepRounded (real);
        keepRounded (imaginary);
        _mm_storeu_ps (d + 2 * p, _mm_add_ps (real, _mm_xor_ps (imaginary, negateReal)));
    }
    if (p < pairs)
        multiplyPair (x + 2 * p, y + 2 * p, d + 2 * p);
}

/** In place: srcDst = src x srcDst; the routine checks its own pointers and length. */
template <class Pairs>
inline VectorStatus spectrumInPlace (const float* src, float* srcDst, std::int32_t n, Pairs pairs) noexcept
{
    if (src == nullptr || srcDst == nullptr)
        return nullPointer;
    if (n <= 0)
        return badLength;
    multiplyRealBins (src, srcDst, srcDst, n);
    const std::int32_t f = firstPair (n);
    pairs (src + f, srcDst + f, srcDst + f, pairCount (n));
    return ok;
}

/** In-place use is recognised before any pointer or length is tested. */
template <class Pairs, class InPlacePairs>
inline VectorStatus spectrumEntry (const float* src1, const float* src2, float* dst, std::int32_t n, Pairs pairs,
                                   InPlacePairs inPlacePairs) noexcept
{
    if (src2 == dst)
        return spectrumInPlace (src1, dst, n, inPlacePairs);
    if (src1 == dst)
        return spectrumInPlace (src2, dst, n, inPlacePairs);
    if (src1 == nullptr || src2 == nullptr || dst == nullptr)
        return nullPointer;
    if (n <= 0)
        return badLength;
    multiplyRealBins (src1, src2, dst, n);
    const std::int32_t f = firstPair (n);
    pairs (src1 + f, src2 + f, dst + f, pairCount (n));
    return ok;
}
