// Sums of the mean, every addition in double unless the caller asks for the fast summation
// (hint 1). The order of the additions is fixed per class; so are the results.

constexpr std::int32_t fastHint = 1;

inline VectorStatus meanChecks (const float* src, std::int32_t len, const float* mean) noexcept
{
    if (src == nullptr || mean == nullptr)
        return nullPointer;
    return len <= 0 ? badLength : ok;
}

/** Classes 1 to 6 round the double sum to float before dividing; a sum beyond the float range
    (whose mean may well be a float) is divided as it is instead of becoming infinite. */
inline float meanOfRoundedSum (double sum, std::int32_t n) noexcept
{
    const float rounded = static_cast<float> (sum);
    const bool overflows = __builtin_isinf (rounded) && ! __builtin_isinf (sum);
    return static_cast<float> ((overflows ? sum : static_cast<double> (rounded)) / static_cast<double> (n));
}

inline double sumOneByOne (double sum, const float* x, std::int32_t n) noexcept
{
    for (std::int32_t i = 0; i < n; ++i)
        sum += static_cast<double> (x[i]);
    return sum;
}

/** Class 0: two partial sums taking alternate elements of each group of four. */
inline double sumClass0 (const float* x, std::int32_t n) noexcept
{
    double a = 0.0, b = 0.0;
    std::int32_t i = 0;
    for (; n - i >= 4; i += 4)
    {
        a += static_cast<double> (x[i]);
        b += static_cast<double> (x[i + 1]);
        a += static_cast<double> (x[i + 2]);
        b += static_cast<double> (x[i + 3]);
    }
    return sumOneByOne (b + a, x + i, n - i);
}

inline __m128d lowPair (__m128 v) noexcept { return _mm_cvtps_pd (v); }
inline __m128d highPair (__m128 v) noexcept { return _mm_cvtps_pd (_mm_movehl_ps (v, v)); }
inline __m128d pairAt (const float* p) noexcept { return _mm_cvtps_pd (_mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p)))); }

/** Classes 1 to 4: four two-lane double accumulators, eight elements a step. */
inline double sumPairs (const float* x, std::int32_t n) noexcept
{
    __m128d p0 = _mm_setzero_pd(), p1 = p0, p2 = p0, p3 = p0;
    std::int32_t i = 0;
    if ((address (x) & 4) != 0)
    {
        p0 = _mm_set_sd (static_cast<double> (x[0]));
        if (n == 1)
            return static_cast<double> (x[0]);
        i = 1;
    }
    for (; n - i >= 8; i += 8)
    {
        const __m128 u = _mm_loadu_ps (x + i), v = _mm_loadu_ps (x + i + 4);
        p0 = _mm_add_pd (p0, lowPair (u));
        p1 = _mm_add_pd (p1, highPair (u));
        p2 = _mm_add_pd (p2, lowPair (v));
        p3 = _mm_add_pd (p3, highPair (v));
    }
    p0 = _mm_add_pd (p0, p2);
    p1 = _mm_add_pd (p1, p3);
    if (n - i >= 4)
    {
        p0 = _mm_add_pd (p0, pairAt (x + i));
        p1 = _mm_add_pd (p1, pairAt (x + i + 2));
        i += 4;
    }
    if (n - i >= 2)
    {
        p0 = _mm_add_pd (p0, pairAt (x + i));
        i += 2;
    }
    if (n - i == 1)
        p0 = _mm_add_sd (p0, _mm_set_sd (static_cast<double> (x[i])));
    const __m128d p = _mm_add_pd (p0, p1);
    return _mm_cvtsd_f64 (p) + _mm_cvtsd_f64 (_mm_unpackhi_pd (p, p));
}

/** Fast summation: single-precision accumulators (Acc lanes x 4, Acc x 4 elements a step) over
    blocks, each block's partial sums folded and added in double. */
template <class Ops, std::int32_t BlockElements>
inline double sumFast (const float* x, std::int32_t n) noexcept
{
    constexpr std::int32_t lanes = Ops::lanes, step = 4 * lanes;
    std::int32_t i = 0;
    double head = 0.0;
    for (; i < n && address (x + i) % Ops::bytes != 0; ++i)
        head += static_cast<double> (x[i]);
    __m128d total = _mm_setzero_pd();
    while (n - i >= step)
    {
        const std::int32_t blockEnd = n - i > BlockElements ? i + BlockElements : i + (n - i) / step * step;
        auto a0 = Ops::zero(), a1 = a0, a2 = a0, a3 = a0;
        for (; i < blockEnd; i += step)
        {
            a0 = Ops::add (a0, Ops::load (x + i));
            a1 = Ops::add (a1, Ops::load (x + i + lanes));
            a2 = Ops::add (a2, Ops::load (x + i + 2 * lanes));
            a3 = Ops::add (a3, Ops::load (x + i + 3 * lanes));
        }
        float part[lanes];
        Ops::storeu (part, Ops::add (Ops::add (a0, a1), Ops::add (a2, a3)));
        float even = part[0], odd = part[1];
        for (std::int32_t k = 2; k < lanes; k += 2)
        {
            even += part[k];
            odd += part[k + 1];
        }
        total = _mm_add_pd (total, _mm_setr_pd (static_cast<double> (even), static_cast<double> (odd)));
    }
    const double rest = sumOneByOne (0.0, x + i, n - i);
    return ((head + _mm_cvtsd_f64 (total)) + _mm_cvtsd_f64 (_mm_unpackhi_pd (total, total))) + rest;
}
