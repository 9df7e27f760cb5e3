// Sibling lag kernels of classes 1-2: the four lag shapes of LagKernelsSse3.inl for
// complex single, double, complex double and 16-bit integer samples. Included inside a class
// namespace (after the declarations of CrossCorrelationSiblingRoutines.h); 16-byte vectors, SSE3
// at most, so the class-2 unit compiles the same code.
//
// Every kernel computes s[p] = sum of w[p + i] x conj (taps[i]) for its outputs p (w the window
// as seen from the first output produced); the leading and first-longer kernels, which conjugate
// the window instead, store conj (s[p]), the same value as the sum of conj (w[p + i]) x taps[i].
// Conjugation is 0 - im, so that a zero imaginary part comes out as +0 as a direct sum gives it.

namespace
{
namespace siblings
{
inline __m128 oddLaneSigns() noexcept { return _mm_castsi128_ps (_mm_set_epi32 (INT32_MIN, 0, INT32_MIN, 0)); }

/** [a.re + b.im, a.im - b.re] per complex lane pair: combines the tr- and ti-accumulators. */
inline __m128 combineComplex (__m128 a, __m128 b) noexcept
{
    return _mm_add_ps (a, _mm_xor_ps (_mm_shuffle_ps (b, b, _MM_SHUFFLE (2, 3, 0, 1)), oddLaneSigns()));
}
inline __m128d combineComplex (__m128d a, __m128d b) noexcept
{
    return _mm_add_pd (a, _mm_xor_pd (_mm_shuffle_pd (b, b, 1), _mm_set_pd (-0.0, 0.0)));
}

/** Pair sums of _mm_madd_epi16 as floats, exact before rounding: the one sum that wraps,
    (-32768)^2 + (-32768)^2 = 2^31, reads as INT32_MIN and is turned back to +2^31. */
inline __m128 exactPairSums (__m128i sums) noexcept
{
    const __m128i wrapped = _mm_cmpeq_epi32 (sums, _mm_set1_epi32 (INT32_MIN));
    return _mm_xor_ps (_mm_cvtepi32_ps (sums), _mm_castsi128_ps (_mm_and_si128 (wrapped, _mm_set1_epi32 (INT32_MIN))));
}

inline __m128i loadInt16 (const std::int16_t* p) noexcept { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)); }

inline float horizontalSum (__m128 v) noexcept
{
    alignas (16) float s[4];
    _mm_store_ps (s, v);
    return (s[0] + s[2]) + (s[1] + s[3]);
}

// Element kinds. Each gives: the plain-loop limits of the sliding kernels; addProduct, the plain
// loop's step acc += w x conj (t); blockSums, the vector form for `block` outputs at once
// (vals[m] = sum over i < to of w[m + i] x conj (taps[i]), reading w[0 .. to + block - 2]); and
// dot, one output vectorised over its products (reading w[0 .. n - 1]).

struct ComplexFloatLags
{
    using In = xcorr::Complex32;
    using Out = xcorr::Complex32;
    static constexpr int block = 4;
    static constexpr std::int64_t plainBelowOverlap = 4, plainBelowCount = 4;

    static Out zero() noexcept { return { 0.0f, 0.0f }; }
    static Out conjugate (Out v) noexcept { return { v.re, 0.0f - v.im }; }
    static void addProduct (Out& acc, const In& w, const In& t) noexcept
    {
        const float re = w.re * t.re + w.im * t.im;
        const float im = w.im * t.re - w.re * t.im;
        acc.re += re;
        acc.im += im;
    }
    static void blockSums (Out* vals, const In* taps, const In* w, std::int64_t to) noexcept
    {
        const float* wf = &w->re;
        __m128 a0 = _mm_setzero_ps(), b0 = a0, a1 = a0, b1 = a0;
        for (std::int64_t i = 0; i < to; ++i)
        {
            const __m128 tr = _mm_set1_ps (taps[i].re);
            const __m128 ti = _mm_set1_ps (taps[i].im);
            const __m128 w0 = _mm_loadu_ps (wf + 2 * i);
            const __m128 w1 = _mm_loadu_ps (wf + 2 * i + 4);
            a0 = _mm_add_ps (a0, _mm_mul_ps (w0, tr));
            b0 = _mm_add_ps (b0, _mm_mul_ps (w0, ti));
            a1 = _mm_add_ps (a1, _mm_mul_ps (w1, tr));
            b1 = _mm_add_ps (b1, _mm_mul_ps (w1, ti));
        }
        _mm_storeu_ps (&vals[0].re, combineComplex (a0, b0));
        _mm_storeu_ps (&vals[2].re, combineComplex (a1, b1));
    }
    static Out dot (const In* taps, const In* w, std::int64_t n) noexcept
    {
        const float* wf = &w->re;
        const float* tf = &taps->re;
        __m128 a = _mm_setzero_ps(), b = a;
        std::int64_t i = 0;
        for (; i + 2 <= n; i += 2)
        {
            const __m128 wv = _mm_loadu_ps (wf + 2 * i);
            const __m128 tv = _mm_loadu_ps (tf + 2 * i);
            a = _mm_add_ps (a, _mm_mul_ps (wv, _mm_moveldup_ps (tv)));
            b = _mm_add_ps (b, _mm_mul_ps (wv, _mm_movehdup_ps (tv)));
        }
        const __m128 c = combineComplex (a, b);
        alignas (16) float s[4];
        _mm_store_ps (s, c);
        Out r { s[0] + s[2], s[1] + s[3] };
        if (i < n)
            addProduct (r, w[i], taps[i]);
        return r;
    }
};

struct DoubleLags
{
    using In = double;
    using Out = double;
    static constexpr int block = 4;
    static constexpr std::int64_t plainBelowOverlap = 7, plainBelowCount = 4;

    static Out zero() noexcept { return 0.0; }
    static Out conjugate (Out v) noexcept { return v; }
    static void addProduct (Out& acc, In w, In t) noexcept { acc += w * t; }
    static void blockSums (Out* vals, const In* taps, const In* w, std::int64_t to) noexcept
    {
        __m128d a0 = _mm_setzero_pd(), a1 = a0, b0 = a0, b1 = a0;
        std::int64_t i = 0;
        for (; i + 2 <= to; i += 2)
        {
            const __m128d t0 = _mm_set1_pd (taps[i]);
            const __m128d t1 = _mm_set1_pd (taps[i + 1]);
            a0 = _mm_add_pd (a0, _mm_mul_pd (t0, _mm_loadu_pd (w + i)));
            a1 = _mm_add_pd (a1, _mm_mul_pd (t0, _mm_loadu_pd (w + i + 2)));
            b0 = _mm_add_pd (b0, _mm_mul_pd (t1, _mm_loadu_pd (w + i + 1)));
            b1 = _mm_add_pd (b1, _mm_mul_pd (t1, _mm_loadu_pd (w + i + 3)));
        }
        if (i < to)
        {
            const __m128d t0 = _mm_set1_pd (taps[i]);
            a0 = _mm_add_pd (a0, _mm_mul_pd (t0, _mm_loadu_pd (w + i)));
            a1 = _mm_add_pd (a1, _mm_mul_pd (t0, _mm_loadu_pd (w + i + 2)));
        }
        _mm_storeu_pd (vals, _mm_add_pd (a0, b0));
        _mm_storeu_pd (vals + 2, _mm_add_pd (a1, b1));
    }
    static Out dot (const In* taps, const In* w, std::int64_t n) noexcept
    {
        __m128d s0 = _mm_setzero_pd(), s1 = s0;
        std::int64_t i = 0;
        for (; i + 4 <= n; i += 4)
        {
            s0 = _mm_add_pd (s0, _mm_mul_pd (_mm_loadu_pd (taps + i), _mm_loadu_pd (w + i)));
            s1 = _mm_add_pd (s1, _mm_mul_pd (_mm_loadu_pd (taps + i + 2), _mm_loadu_pd (w + i + 2)));
        }
        if (i + 2 <= n)
        {
            s0 = _mm_add_pd (s0, _mm_mul_pd (_mm_loadu_pd (taps + i), _mm_loadu_pd (w + i)));
            i += 2;
        }
        double r = _mm_cvtsd_f64 (_mm_hadd_pd (_mm_add_pd (s0, s1), _mm_setzero_pd()));
        if (i < n)
            r += taps[i] * w[i];
        return r;
    }
};

struct ComplexDoubleLags
{
    using In = xcorr::Complex64;
    using Out = xcorr::Complex64;
    static constexpr int block = 2;
    static constexpr std::int64_t plainBelowOverlap = 3, plainBelowCount = 3;

    static Out zero() noexcept { return { 0.0, 0.0 }; }
    static Out conjugate (Out v) noexcept { return { v.re, 0.0 - v.im }; }
    static void addProduct (Out& acc, const In& w, const In& t) noexcept
    {
        const double re = w.re * t.re + w.im * t.im;
        const double im = w.im * t.re - w.re * t.im;
        acc.re += re;
        acc.im += im;
    }
    static void blockSums (Out* vals, const In* taps, const In* w, std::int64_t to) noexcept
    {
        __m128d a0 = _mm_setzero_pd(), b0 = a0, a1 = a0, b1 = a0;
        for (std::int64_t i = 0; i < to; ++i)
        {
            const __m128d tr = _mm_set1_pd (taps[i].re);
            const __m128d ti = _mm_set1_pd (taps[i].im);
            const __m128d w0 = _mm_loadu_pd (&w[i].re);
            const __m128d w1 = _mm_loadu_pd (&w[i + 1].re);
            a0 = _mm_add_pd (a0, _mm_mul_pd (w0, tr));
            b0 = _mm_add_pd (b0, _mm_mul_pd (w0, ti));
            a1 = _mm_add_pd (a1, _mm_mul_pd (w1, tr));
            b1 = _mm_add_pd (b1, _mm_mul_pd (w1, ti));
        }
        _mm_storeu_pd (&vals[0].re, combineComplex (a0, b0));
        _mm_storeu_pd (&vals[1].re, combineComplex (a1, b1));
    }
    static Out dot (const In* taps, const In* w, std::int64_t n) noexcept
    {
        __m128d a0 = _mm_setzero_pd(), b0 = a0, a1 = a0, b1 = a0;
        std::int64_t i = 0;
        for (; i + 2 <= n; i += 2)
        {
            const __m128d w0 = _mm_loadu_pd (&w[i].re);
            const __m128d w1 = _mm_loadu_pd (&w[i + 1].re);
            a0 = _mm_add_pd (a0, _mm_mul_pd (w0, _mm_set1_pd (taps[i].re)));
            b0 = _mm_add_pd (b0, _mm_mul_pd (w0, _mm_set1_pd (taps[i].im)));
            a1 = _mm_add_pd (a1, _mm_mul_pd (w1, _mm_set1_pd (taps[i + 1].re)));
            b1 = _mm_add_pd (b1, _mm_mul_pd (w1, _mm_set1_pd (taps[i + 1].im)));
        }
        if (i < n)
        {
            const __m128d w0 = _mm_loadu_pd (&w[i].re);
            a0 = _mm_add_pd (a0, _mm_mul_pd (w0, _mm_set1_pd (taps[i].re)));
            b0 = _mm_add_pd (b0, _mm_mul_pd (w0, _mm_set1_pd (taps[i].im)));
        }
        Out r;
        _mm_storeu_pd (&r.re, _mm_add_pd (combineComplex (a0, b0), combineComplex (a1, b1)));
        return r;
    }
};

/** 16-bit samples, float results. Products are exact integers; the vector forms add pairs of
    products (taps[2m], taps[2m + 1] with their window partners) exactly in 32 bits with the one
    wrapping sum undone, convert each pair sum to float and add in float; a last odd tap counts alone. */
struct Int16Lags
{
    using In = std::int16_t;
    using Out = float;
    static constexpr int block = 8;
    static constexpr std::int64_t plainBelowOverlap = 7, plainBelowCount = 6;

    static Out zero() noexcept { return 0.0f; }
    static Out conjugate (Out v) noexcept { return v; }
    static void addProduct (Out& acc, In w, In t) noexcept
    {
        acc += static_cast<float> (static_cast<std::int32_t> (w) * static_cast<std::int32_t> (t));
    }
    static std::int32_t halfWords (In low, In high) noexcept
    {
        return static_cast<std::int32_t> (static_cast<std::uint32_t> (static_cast<std::uint16_t> (low))
                                          | (static_cast<std::uint32_t> (static_cast<std::uint16_t> (high)) << 16));
    }
    /** Outputs 0, 2, 4, 6 come from the pairs of w + i, outputs 1, 3, 5, 7 from those of w + i + 1. */
    static void blockSums (Out* vals, const In* taps, const In* w, std::int64_t to) noexcept
    {
        __m128 even = _mm_setzero_ps(), odd = even;
        std::int64_t i = 0;
        for (; i + 2 <= to; i += 2)
        {
            const __m128i pair = _mm_set1_epi32 (halfWords (taps[i], taps[i + 1]));
            const __m128i e = _mm_madd_epi16 (loadInt16 (w + i), pair);
            const __m128i o = _mm_madd_epi16 (loadInt16 (w + i + 1), pair);
            if (taps[i] == -32768 && taps[i + 1] == -32768)  // only such a pair can reach 2^31
            {
                even = _mm_add_ps (even, exactPairSums (e));
                odd = _mm_add_ps (odd, exactPairSums (o));
            }
            else
            {
                even = _mm_add_ps (even, _mm_cvtepi32_ps (e));
                odd = _mm_add_ps (odd, _mm_cvtepi32_ps (o));
            }
        }
        if (i < to)
        {
            // The lone tap in the low half pairs with the even outputs' samples, in the high half
            // with the odd outputs' samples: one load of w[i .. i + 7] serves both.
            const __m128i x = loadInt16 (w + i);
            even = _mm_add_ps (even, _mm_cvtepi32_ps (_mm_madd_epi16 (x, _mm_set1_epi32 (halfWords (taps[i], 0)))));
            odd = _mm_add_ps (odd, _mm_cvtepi32_ps (_mm_madd_epi16 (x, _mm_set1_epi32 (halfWords (0, taps[i])))));
        }
        _mm_storeu_ps (vals, _mm_unpacklo_ps (even, odd));
        _mm_storeu_ps (vals + 4, _mm_unpackhi_ps (even, odd));
    }
    static Out dot (const In* taps, const In* w, std::int64_t n) noexcept
    {
        __m128 s = _mm_setzero_ps();
        std::int64_t i = 0;
        for (; i + 8 <= n; i += 8)
            s = _mm_add_ps (s, exactPairSums (_mm_madd_epi16 (loadInt16 (taps + i), loadInt16 (w + i))));
        float r = horizontalSum (s);
        for (; i + 2 <= n; i += 2)
        {
            const std::int64_t pair = static_cast<std::int64_t> (static_cast<std::int32_t> (taps[i]) * w[i])
                                      + static_cast<std::int32_t> (taps[i + 1]) * w[i + 1];
            r += static_cast<float> (pair);
        }
        if (i < n)
            addProduct (r, w[i], taps[i]);
        return r;
    }
};

/** Output p at out + p (upwards) or out - p (downwards): the sum over i < overlap - (shrinking ?
    p : 0) of w[p + i] x conj (taps[i]), conjugated as a whole for the window-conjugating shapes.
    The count outputs are cleared first, then each is written once. */
template <class Kind, bool downward, bool shrinking, bool conjugateWindow>
void lags (const typename Kind::In* w, const typename Kind::In* taps, std::int64_t overlap, typename Kind::Out* out,
           std::int64_t count) noexcept
{
    using Out = typename Kind::Out;
    auto at = [out] (std::int64_t p) noexcept { return downward ? out - p : out + p; };
    auto put = [&] (std::int64_t p, Out v) noexcept { *at (p) = conjugateWindow ? Kind::conjugate (v) : v; };

    for (std::int64_t p = 0; p < count; ++p)
        *at (p) = Kind::zero();

    if (shrinking && (overlap < Kind::plainBelowOverlap || count < Kind::plainBelowCount))
    {
        for (std::int64_t p = 0; p < count; ++p)
        {
            Out acc = Kind::zero();
            for (std::int64_t i = 0; i < overlap - p; ++i)
                Kind::addProduct (acc, w[p + i], taps[i]);
            put (p, acc);
        }
        return;
    }

    std::int64_t p = 0;
    for (; p + Kind::block <= count; p += Kind::block)
    {
        // Shrinking: output p + m has top - m products, so all of the block share top - (block - 1)
        // (at least 1, since count <= overlap) and the rest form a triangle added one by one.
        const std::int64_t top = shrinking ? overlap - p : overlap;
        const std::int64_t common = shrinking ? top - (Kind::block - 1) : top;
        Out vals[Kind::block];
        Kind::blockSums (vals, taps, w + p, common);
        if (shrinking)
            for (int m = 0; m < Kind::block - 1; ++m)
                for (std::int64_t i = common; i < top - m; ++i)
                    Kind::addProduct (vals[m], w[p + m + i], taps[i]);
        for (int m = 0; m < Kind::block; ++m)
            put (p + m, vals[m]);
    }
    for (; p < count; ++p)
        put (p, Kind::dot (taps, w + p, shrinking ? overlap - p : overlap));
}

template <class Kind>
void trailing (const typename Kind::In* window, const typename Kind::In* taps, std::int64_t overlap,
               typename Kind::Out* dst, std::int32_t count) noexcept
{
    lags<Kind, false, true, false> (window, taps, overlap, dst, count);
}
template <class Kind>
void leading (const typename Kind::In* window, const typename Kind::In* taps, std::int64_t overlap,
              typename Kind::Out* dst, std::int32_t count) noexcept
{
    lags<Kind, true, true, true> (window, taps, overlap, dst, count);
}
template <class Kind>
void fullSecondLonger (const typename Kind::In* window, const typename Kind::In* taps, std::int64_t overlap,
                       typename Kind::Out* dst, std::int32_t count) noexcept
{
    lags<Kind, false, false, false> (window, taps, overlap, dst, count);
}
/** Produced from dst[count - 1] downwards with the window seen from window - (count - 1). */
template <class Kind>
void fullFirstLonger (const typename Kind::In* window, const typename Kind::In* taps, std::int64_t overlap,
                      typename Kind::Out* dst, std::int32_t count) noexcept
{
    if (count > 0)
        lags<Kind, true, false, true> (window - (count - 1), taps, overlap, dst + (count - 1), count);
}
} // namespace siblings
} // namespace

#define TMV_CROSS_CORRELATION_SIBLING_DEFINITIONS(Suffix, Kind)                                                         \
    void crossCorrelateTrailingLags##Suffix (const Kind::In* window, const Kind::In* taps, std::int64_t overlap,        \
                                             Kind::Out* dst, std::int32_t count) noexcept                               \
    {                                                                                                                   \
        siblings::trailing<Kind> (window, taps, overlap, dst, count);                                                   \
    }                                                                                                                   \
    void crossCorrelateLeadingLags##Suffix (const Kind::In* window, const Kind::In* taps, std::int64_t overlap,         \
                                            Kind::Out* dst, std::int32_t count) noexcept                                \
    {                                                                                                                   \
        siblings::leading<Kind> (window, taps, overlap, dst, count);                                                    \
    }                                                                                                                   \
    void crossCorrelateFullLagsSecondLonger##Suffix (const Kind::In* window, const Kind::In* taps,                      \
                                                     std::int64_t overlap, Kind::Out* dst, std::int32_t count) noexcept \
    {                                                                                                                   \
        siblings::fullSecondLonger<Kind> (window, taps, overlap, dst, count);                                           \
    }                                                                                                                   \
    void crossCorrelateFullLagsFirstLonger##Suffix (const Kind::In* window, const Kind::In* taps,                       \
                                                    std::int64_t overlap, Kind::Out* dst, std::int32_t count) noexcept  \
    {                                                                                                                   \
        siblings::fullFirstLonger<Kind> (window, taps, overlap, dst, count);                                            \
    }

TMV_CROSS_CORRELATION_SIBLING_DEFINITIONS (ComplexFloat, siblings::ComplexFloatLags)
TMV_CROSS_CORRELATION_SIBLING_DEFINITIONS (Double, siblings::DoubleLags)
TMV_CROSS_CORRELATION_SIBLING_DEFINITIONS (ComplexDouble, siblings::ComplexDoubleLags)
TMV_CROSS_CORRELATION_SIBLING_DEFINITIONS (Int16, siblings::Int16Lags)

#undef TMV_CROSS_CORRELATION_SIBLING_DEFINITIONS
