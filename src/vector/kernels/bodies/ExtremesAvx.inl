// Extremes in 32-byte registers (classes 5 and 6); after Extremes.inl and Ops256.inl. Masked
// steps fill the lanes outside the array with s[0], which can change no extreme.

/** The e elements of s + i in lanes 0 .. e-1, s[0] in the others. */
inline __m256 maskedBlock (const float* s, std::int32_t i, std::int32_t e) noexcept
{
    const __m256i m = Ops256::firstLanes (e);
    return _mm256_blendv_ps (_mm256_set1_ps (s[0]), _mm256_maskload_ps (s + i, m), _mm256_castsi256_ps (m));
}

/** Elements before the source's 32-byte boundary (0 when on it). */
inline std::int32_t headTo32 (const float* s) noexcept
{
    const auto q = static_cast<std::int32_t> ((address (s) / 4) % 8);
    return (address (s) % 32) != 0 ? 8 - q : 0;
}

/** Class 6 maximum: two eight-lane accumulators, masked first and last steps. */
inline float maxKernelAvx2 (const float* s, std::int32_t n) noexcept
{
    __m256 a0 = _mm256_set1_ps (s[0]), a1 = a0;
    std::int32_t i = 0;
    if ((address (s) & 3) == 0)
    {
        const std::int32_t e = headTo32 (s);
        if (e != 0 && e <= n)
        {
            a0 = _mm256_max_ps (maskedBlock (s, 0, e), a0);
            i = e;
        }
    }
    for (; n - i >= 16; i += 16)
    {
        a0 = _mm256_max_ps (_mm256_loadu_ps (s + i), a0);
        a1 = _mm256_max_ps (_mm256_loadu_ps (s + i + 8), a1);
    }
    if (n - i >= 8)
    {
        a0 = _mm256_max_ps (_mm256_loadu_ps (s + i), a0);
        i += 8;
    }
    if (n - i > 0)
        a1 = _mm256_max_ps (maskedBlock (s, i, n - i), a1);
    return largestLane<Ops256> (_mm256_max_ps (a1, a0));
}

/** Classes 5 and 6, n at least 34: one pass in eight lanes, masked first and last steps. */
inline void maxIndexOnePass (const float* s, std::int32_t n, float& m, std::int32_t& k) noexcept
{
    IndexedLanes<Ops256> lanes (s[0], 0);
    std::int32_t i = 0;
    const std::int32_t e = headTo32 (s);
    if (e != 0)
    {
        lanes.take (maskedBlock (s, 0, e), 0);
        i = e;
    }
    for (; n - i >= 16; i += 16)
    {
        lanes.take (_mm256_loadu_ps (s + i), i);
        lanes.take (_mm256_loadu_ps (s + i + 8), i + 8);
    }
    if (n - i >= 8)
    {
        lanes.take (_mm256_loadu_ps (s + i), i);
        i += 8;
    }
    if (n - i > 0)
        lanes.take (maskedBlock (s, i, n - i), i);
    lanes.merge (m, k);
}

/** Class 5: four-lane blocks of 8 over elements 1 .. n-1 without a head up to 33 elements. */
inline void maxIndexKernelAvx (const float* s, std::int32_t n, float& m, std::int32_t& k) noexcept
{
    m = s[0];
    k = 0;
    if (n >= 34)
        maxIndexOnePass (s, n, m, k);
    else if (n >= 9)
        maxIndexFourLanes<false> (s, 1, n, m, k);
    else
        maxIndexRule (s, 1, n, m, k);
}

/** Class 6: up to 33 elements, eight lanes over elements 1 .. n-1 after a head to the 32-byte
    boundary, blocks of 16 and of 8. */
inline void maxIndexKernelAvx2 (const float* s, std::int32_t n, float& m, std::int32_t& k) noexcept
{
    m = s[0];
    k = 0;
    if (n >= 34)
    {
        maxIndexOnePass (s, n, m, k);
        return;
    }
    const std::int32_t h = headTo32 (s + 1);
    if (n < 17 || (address (s + 1) & 3) != 0 || n - 1 < h + 16)
    {
        maxIndexRule (s, 1, n, m, k);
        return;
    }
    maxIndexRule (s, 1, 1 + h, m, k);
    std::int32_t i = 1 + h;
    IndexedLanes<Ops256> lanes (m, k);
    for (; n - i >= 16; i += 16)
    {
        lanes.take (_mm256_load_ps (s + i), i);
        lanes.take (_mm256_load_ps (s + i + 8), i + 8);
    }
    for (; n - i >= 8; i += 8)
        lanes.take (_mm256_load_ps (s + i), i);
    lanes.merge (m, k);
    maxIndexRule (s, i, n, m, k);
}

/** Classes 5 and 6: two minimum and two maximum accumulators of eight lanes. */
inline void minMaxKernelAvx (const float* s, std::int32_t n, float& lo, float& hi) noexcept
{
    __m256 l0 = _mm256_set1_ps (s[0]), l1 = l0, h0 = l0, h1 = l0;
    std::int32_t i = 0;
    if ((address (s) & 3) == 0)
    {
        const std::int32_t e = headTo32 (s);
        if (e != 0 && e <= n)
        {
            const __m256 v = maskedBlock (s, 0, e);
            l0 = _mm256_min_ps (v, l0);
            h0 = _mm256_max_ps (v, h0);
            i = e;
        }
    }
    for (; n - i >= 16; i += 16)
    {
        const __m256 a = _mm256_loadu_ps (s + i), b = _mm256_loadu_ps (s + i + 8);
        l0 = _mm256_min_ps (a, l0);
        h0 = _mm256_max_ps (a, h0);
        l1 = _mm256_min_ps (b, l1);
        h1 = _mm256_max_ps (b, h1);
    }
    if (n - i >= 8)
    {
        const __m256 a = _mm256_loadu_ps (s + i);
        l0 = _mm256_min_ps (a, l0);
        h0 = _mm256_max_ps (a, h0);
        i += 8;
    }
    if (n - i > 0)
    {
        const __m256 v = maskedBlock (s, i, n - i);
        l1 = _mm256_min_ps (v, l1);
        h1 = _mm256_max_ps (v, h1);
    }
    lo = smallestLane<Ops256> (_mm256_min_ps (l1, l0));
    hi = largestLane<Ops256> (_mm256_max_ps (h1, h0));
}
