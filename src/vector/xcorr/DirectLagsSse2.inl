// Class-0 direct kernel: the whole lag range in one walk, four lags per pass, each lag's sum in
// one lane of a 16-byte register. Included inside a class namespace after the Ops128 vocabulary.

namespace
{
/** Plain single-precision dot product of count products a[i] x b[i], in increasing i. */
inline float directDot (const float* a, const float* b, std::int64_t count) noexcept
{
    float sum = 0.0f;
    for (std::int64_t i = 0; i < count; ++i)
        sum += a[i] * b[i];
    return sum;
}

inline float lane (Ops128::V v, int m) noexcept
{
    alignas (16) float lanes[4];
    Ops128::store (lanes, v);
    return lanes[m];
}

/** Leading lags hi, hi - 1, ..., hi - n + 1 (overlap len1 + L), from the highest downwards. */
inline void directLeading (const float* src1, std::int64_t len1, const float* src2, float* dst, std::int64_t hi,
                           std::int64_t n) noexcept
{
    std::int64_t lag = hi;
    std::int64_t done = 0;
    for (; done + 4 <= n; done += 4, lag -= 4)
    {
        // Lane m holds lag - m; src1[i - lag + m] for m = 0..3 are consecutive.
        const std::int64_t v = len1 + lag;
        auto sums = Ops128::zero();
        const float* w = src1 - lag;
        for (std::int64_t i = 0; i + 4 <= v; ++i)
            sums = Ops128::madd (sums, Ops128::set1 (src2[i]), Ops128::loadu (w + i));
        float s0 = lane (sums, 0), s1 = lane (sums, 1), s2 = lane (sums, 2), s3 = lane (sums, 3);
        for (std::int64_t i = v - 3; i < v; ++i)
            s0 += src2[i] * w[i];
        for (std::int64_t i = v - 3; i < v - 1; ++i)
            s1 += src2[i] * w[i + 1];
        s2 += src2[v - 3] * w[v - 1];
        float* out = dst + (lag - hi) + (n - 1);
        out[0] = s0;
        out[-1] = s1;
        out[-2] = s2;
        out[-3] = s3;
    }
    for (; done < n; ++done, --lag)
        dst[(lag - hi) + (n - 1)] = directDot (src2, src1 - lag, len1 + lag);
}

/** Full-overlap lags lo .. lo + n - 1 (overlap S), in increasing order. */
inline void directFull (const float* src1, std::int64_t len1, const float* src2, std::int64_t len2, float* dst,
                        std::int64_t lo, std::int64_t n) noexcept
{
    const bool firstLonger = len1 > len2;
    const std::int64_t s = firstLonger ? len2 : len1;
    const float* shorter = firstLonger ? src2 : src1;
    std::int64_t k = 0;
    for (; k + 4 <= n; k += 4)
    {
        const std::int64_t lag = lo + k;
        auto sums = Ops128::zero();
        if (firstLonger)
        {
            // Lanes hold lags lag + 3 .. lag (src1 at i - lag - 3 .. i - lag), reversed on store.
            const float* w = src1 - lag - 3;
            for (std::int64_t i = 0; i < s; ++i)
                sums = Ops128::madd (sums, Ops128::set1 (shorter[i]), Ops128::loadu (w + i));
            sums = _mm_shuffle_ps (sums, sums, _MM_SHUFFLE (0, 1, 2, 3));
        }
        else
        {
            const float* w = src2 + lag;
            for (std::int64_t i = 0; i < s; ++i)
                sums = Ops128::madd (sums, Ops128::set1 (shorter[i]), Ops128::loadu (w + i));
        }
        Ops128::storeu (dst + k, sums);
    }
    for (; k < n; ++k)
    {
        const std::int64_t lag = lo + k;
        dst[k] = firstLonger ? directDot (src2, src1 - lag, s) : directDot (src1, src2 + lag, s);
    }
}

/** Trailing lags lo .. lo + n - 1 (overlap len2 - L), in increasing order. */
inline void directTrailing (const float* src1, const float* src2, std::int64_t len2, float* dst, std::int64_t lo,
                            std::int64_t n) noexcept
{
    std::int64_t k = 0;
    for (; k + 4 <= n; k += 4)
    {
        const std::int64_t lag = lo + k;
        const std::int64_t v = len2 - lag;
        const float* w = src2 + lag;
        auto sums = Ops128::zero();
        for (std::int64_t i = 0; i + 4 <= v; ++i)
            sums = Ops128::madd (sums, Ops128::set1 (src1[i]), Ops128::loadu (w + i));
        float s0 = lane (sums, 0), s1 = lane (sums, 1), s2 = lane (sums, 2), s3 = lane (sums, 3);
        for (std::int64_t i = v - 3; i < v; ++i)
            s0 += src1[i] * w[i];
        for (std::int64_t i = v - 3; i < v - 1; ++i)
            s1 += src1[i] * w[i + 1];
        s2 += src1[v - 3] * w[v - 1];
        dst[k] = s0;
        dst[k + 1] = s1;
        dst[k + 2] = s2;
        dst[k + 3] = s3;
    }
    for (; k < n; ++k)
        dst[k] = directDot (src1, src2 + lo + k, len2 - lo - k);
}
} // namespace

VectorStatus crossCorrelateDirect (const float* src1, std::int32_t len1, const float* src2, std::int32_t len2,
                                   float* dst, std::int32_t count, std::int32_t lowLag) noexcept
{
    const std::int64_t l1 = len1, l2 = len2;
    const std::int64_t lf = l2 - l1 < 0 ? l2 - l1 : 0;
    const std::int64_t lt = l2 - l1 > 0 ? l2 - l1 : 0;
    std::int64_t lag = lowLag;
    std::int64_t left = count;
    if (left > 0 && lag < lf)
    {
        const std::int64_t n = left < lf - lag ? left : lf - lag;
        directLeading (src1, l1, src2, dst, lag + n - 1, n);
        dst += n;
        lag += n;
        left -= n;
    }
    if (left > 0 && lag < lt)
    {
        const std::int64_t n = left < lt - lag ? left : lt - lag;
        directFull (src1, l1, src2, l2, dst, lag, n);
        dst += n;
        lag += n;
        left -= n;
    }
    if (left > 0)
        directTrailing (src1, src2, l2, dst, lag, left);
    return ok;
}
