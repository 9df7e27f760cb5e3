// Double summation of the mean in 32-byte registers (classes 5 and 6); after Mean.inl.

inline __m256d quadAt (const float* p) noexcept { return _mm256_cvtps_pd (_mm_loadu_ps (p)); }

inline double foldQuad (__m256d t) noexcept
{
    double lanes[4];
    _mm256_storeu_pd (lanes, t);
    return (lanes[0] + lanes[2]) + (lanes[1] + lanes[3]);
}

/** Classes 5 and 6: a head to the 32-byte boundary one by one, then two four-lane double
    accumulators over blocks of 32 (alternate groups of four); Quads4Tail adds the class-6 step
    of four elements at a time before the last ones. */
template <bool Quads4Tail>
inline double sumQuads (const float* x, std::int32_t n) noexcept
{
    const std::int32_t off = static_cast<std::int32_t> (address (x) % 32);
    const std::int32_t head = off != 0 ? (32 - off) / 4 : 0;
    if (n < 32 || (address (x) & 3) != 0 || n < head + 32)
        return sumOneByOne (0.0, x, n);
    const double s = sumOneByOne (0.0, x, head);
    __m256d a = _mm256_set_pd (0.0, 0.0, 0.0, s), b = _mm256_setzero_pd();
    std::int32_t i = head;
    for (; n - i >= 32; i += 32)
        for (std::int32_t g = 0; g < 32; g += 8)
        {
            a = _mm256_add_pd (a, quadAt (x + i + g));
            b = _mm256_add_pd (b, quadAt (x + i + g + 4));
        }
    double sum = foldQuad (_mm256_add_pd (a, b));
    if (Quads4Tail && n - i >= 4)
    {
        __m256d c = _mm256_set_pd (0.0, 0.0, 0.0, sum);
        for (; n - i >= 4; i += 4)
            c = _mm256_add_pd (c, quadAt (x + i));
        sum = foldQuad (c);
    }
    return sumOneByOne (sum, x + i, n - i);
}
