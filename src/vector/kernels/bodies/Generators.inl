// Ramps and the Hamming window. Class 0 computes every ramp element from its index and rotates
// the window's cosine; classes 1 to 6 accumulate the ramp and run the window's cosine through a
// two-step Chebyshev recurrence from both ends at once. Window arithmetic is in double.

constexpr double twoPi = 6.283185307179586;
constexpr double fourPi = 12.566370614359172;

inline VectorStatus rampChecks (const float* dst, std::int32_t len) noexcept
{
    if (dst == nullptr)
        return nullPointer;
    return len <= 0 ? badLength : ok;
}

inline VectorStatus windowChecks (const float* src, const float* dst, std::int32_t len) noexcept
{
    if (src == nullptr || dst == nullptr)
        return nullPointer;
    return len < 3 ? badLength : ok;
}

/** Class 0: dst[i] = float (i) x slope + offset, two roundings, whatever the layout. */
inline void rampFromIndex (float* d, std::int32_t n, float offset, float slope) noexcept
{
    std::int32_t i = 0;
    if (n >= 8 && (address (d) & 3) == 0)
    {
        for (; i < n && address (d + i) % 16 != 0; ++i)
            d[i] = static_cast<float> (i) * slope + offset;
        const __m128 vs = _mm_set1_ps (slope), vo = _mm_set1_ps (offset);
        const __m128i steps = _mm_setr_epi32 (0, 1, 2, 3);
        for (; n - i >= 8; i += 8)
        {
            const __m128i k0 = _mm_add_epi32 (_mm_set1_epi32 (i), steps);
            const __m128i k1 = _mm_add_epi32 (k0, _mm_set1_epi32 (4));
            _mm_store_ps (d + i, _mm_add_ps (_mm_mul_ps (_mm_cvtepi32_ps (k0), vs), vo));
            _mm_store_ps (d + i + 4, _mm_add_ps (_mm_mul_ps (_mm_cvtepi32_ps (k1), vs), vo));
        }
    }
    for (; i < n; ++i)
        d[i] = static_cast<float> (i) * slope + offset;
}

/** Classes 1 to 6: four lanes of index x slope, a scalar head to the 16-byte boundary, then
    every lane advances by 16 x slope (bulk) and the tail by slope; values drift by rounding. */
inline void rampByAccumulation (float* d, std::int32_t n, const float* offsetIn, const float* slopeIn) noexcept
{
    const float o = *offsetIn, s = *slopeIn;
    const __m128 vs = _mm_set1_ps (s), vo = _mm_set1_ps (o);
    __m128 lanes = _mm_mul_ps (_mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f), vs);
    while (address (d) % 16 != 0)
    {
        *d++ = _mm_cvtss_f32 (lanes) + o;
        if (--n == 0)
            return;
        lanes = _mm_add_ps (lanes, vs);
    }
    __m128 v0 = _mm_add_ps (lanes, vo);
    if (n >= 16)
    {
        const __m128 s4 = _mm_add_ps (_mm_add_ps (vs, vs), _mm_add_ps (vs, vs));
        const __m128 l1 = _mm_add_ps (lanes, s4), l2 = _mm_add_ps (l1, s4), l3 = _mm_add_ps (l2, s4);
        __m128 v1 = _mm_add_ps (l1, vo), v2 = _mm_add_ps (l2, vo), v3 = _mm_add_ps (l3, vo);
        const __m128 s16 = _mm_add_ps (_mm_add_ps (s4, s4), _mm_add_ps (s4, s4));
        for (; n >= 16; n -= 16, d += 16)
        {
            _mm_store_ps (d, v0);
            _mm_store_ps (d + 4, v1);
            _mm_store_ps (d + 8, v2);
            _mm_store_ps (d + 12, v3);
            v0 = _mm_add_ps (v0, s16);
            v1 = _mm_add_ps (v1, s16);
            v2 = _mm_add_ps (v2, s16);
            v3 = _mm_add_ps (v3, s16);
        }
    }
    float w = _mm_cvtss_f32 (v0);
    for (; n > 0; --n)
    {
        *d++ = w;
        w = w + s;
    }
}

/** Class 0: cos (k theta) by rotation with the sine from sqrt (1 - C^2); weights in double. */
inline void hammingByRotation (const float* s, float* d, std::int32_t n) noexcept
{
    const double theta = twoPi / static_cast<double> (n - 1);
    const double c = __builtin_cos (theta);
    const double sn = __builtin_sqrt (1.0 - c * c);
    double f = 1.0, g = 0.0;
    for (std::int32_t k = 0; k < n - 1 - k; ++k)
    {
        const double e = 0.54 - 0.46 * f;
        d[k] = static_cast<float> (static_cast<double> (s[k]) * e);
        d[n - 1 - k] = static_cast<float> (static_cast<double> (s[n - 1 - k]) * e);
        const double nf = c * f - sn * g;
        g = g * c + f * sn;
        f = nf;
    }
    if ((n & 1) != 0)
        d[(n - 1) / 2] = s[(n - 1) / 2];
}

/** Classes 1 to 6: a_k = 0.46 cos (k theta) two steps at a time (a_{k+2} = a_k x 2 cos (2 theta)
    - a_{k-2}), each weight float (0.54 - a_k) applied to the symmetric pair in single precision. */
inline void hammingKernel (const float* s, float* d, std::int32_t n, double p, double t1, double t2) noexcept
{
    double a0 = 0.46;
    double a1 = 0.46 * t1 - p;
    double a2 = a1 * t1 - a0;
    double a3 = a2 * t1 - a1;
    const std::int32_t pairs = n / 2;
    std::int32_t k = 0;
    for (; pairs - k >= 2; k += 2)
    {
        const float w0 = static_cast<float> (0.54 - a0), w1 = static_cast<float> (0.54 - a1);
        const float x0 = s[k], x1 = s[k + 1], y0 = s[n - 1 - k], y1 = s[n - 2 - k];
        d[k] = x0 * w0;
        d[k + 1] = x1 * w1;
        d[n - 1 - k] = y0 * w0;
        d[n - 2 - k] = y1 * w1;
        const double n2 = a2 * t2 - a0, n3 = a3 * t2 - a1;
        a0 = a2;
        a1 = a3;
        a2 = n2;
        a3 = n3;
    }
    if (pairs - k == 1)
    {
        const float w0 = static_cast<float> (0.54 - a0);
        const float x0 = s[k], y0 = s[n - 1 - k];
        d[k] = x0 * w0;
        d[n - 1 - k] = y0 * w0;
    }
    if ((n & 1) != 0)
        d[(n - 1) / 2] = s[(n - 1) / 2];
}

/** The three constants of classes 1 to 6: 0.46 cos theta, 2 cos theta and 2 cos 2 theta. */
inline void hammingByRecurrence (const float* s, float* d, std::int32_t n) noexcept
{
    const double c1 = __builtin_cos (twoPi / static_cast<double> (n - 1));
    const double c2 = __builtin_cos (fourPi / static_cast<double> (n - 1));
    hammingKernel (s, d, n, 0.46 * c1, c1 + c1, c2 + c2);
}
