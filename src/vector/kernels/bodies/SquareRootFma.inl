// Square roots of class 6: the estimate with a second-order correction e (1 + t/2 + 3t^2/8),
// t = 1 - x e^2, fused; blocks of two registers, head and tail through one padded short call.
// After SquareRoot.inl and Ops256.inl.

/** The lane is special when u = t e is infinite or NaN. */
struct CorrectedEstimate
{
    __m256 root, special;

    explicit CorrectedEstimate (__m256 x) noexcept
    {
        const __m256 half = _mm256_set1_ps (0.5f);
        const __m256 one = _mm256_add_ps (half, half);
        const __m256 e = _mm256_rsqrt_ps (x);
        const __m256 h = _mm256_mul_ps (x, e);
        const __m256 t = _mm256_fnmadd_ps (h, e, one);
        const __m256 p = _mm256_fmadd_ps (_mm256_set1_ps (0.375f), t, half);
        const __m256 u = _mm256_mul_ps (t, e);
        const __m256 refined = _mm256_fmadd_ps (p, u, e);
        root = _mm256_mul_ps (refined, x);
        const __m256 expMask = Ops256::bits (exponentBits);
        special = _mm256_cmp_ps (_mm256_and_ps (u, expMask), expMask, _CMP_EQ_OQ);
    }
};

/** Two registers through the corrected estimate, exact when any lane is special; returns the
    negative lanes (16 bits) when the exact path ran, else 0. */
inline int correctedPair (__m256& x0, __m256& x1) noexcept
{
    const CorrectedEstimate e0 (x0), e1 (x1);
    if (_mm256_movemask_ps (_mm256_or_ps (e0.special, e1.special)) == 0)
    {
        x0 = e0.root;
        x1 = e1.root;
        return 0;
    }
    const int negative = negativeLanes<Ops256> (x0) | (negativeLanes<Ops256> (x1) << 8);
    x0 = _mm256_sqrt_ps (x0);
    x1 = _mm256_sqrt_ps (x1);
    return negative;
}

/** 0 to 15 elements in two registers, lanes without an element set to 1.0; inside the caller's
    masked region. */
inline int sqrtShortKernelAvx2 (const float* s, float* d, std::int32_t count) noexcept
{
    const __m256 one = _mm256_set1_ps (1.0f);
    const std::int32_t first = count < 8 ? count : 8, second = count - first;
    const __m256i m0 = Ops256::firstLanes (first), m1 = Ops256::firstLanes (second);
    __m256 x0 = _mm256_blendv_ps (one, _mm256_maskload_ps (s, m0), _mm256_castsi256_ps (m0));
    __m256 x1 = _mm256_blendv_ps (one, _mm256_maskload_ps (s + 8, m1), _mm256_castsi256_ps (m1));
    const int negative = correctedPair (x0, x1);
    _mm256_maskstore_ps (d, m0, x0);
    _mm256_maskstore_ps (d + 8, m1, x1);
    return negative;
}

inline int sqrtKernelAvx2 (const float* s, float* d, std::int32_t n) noexcept
{
    MaskedExceptions masked;
    int negative = 0;
    if ((address (d) & 28) != 0)
    {
        std::int32_t k = 8 - static_cast<std::int32_t> ((address (d) % 32) / 4);
        if (k > n)
            k = n;
        negative = sqrtShortKernelAvx2 (s, d, k);
        s += k, d += k, n -= k;
    }
    for (; n >= 16; s += 16, d += 16, n -= 16)
    {
        __m256 x0 = _mm256_loadu_ps (s), x1 = _mm256_loadu_ps (s + 8);
        negative |= correctedPair (x0, x1);
        _mm256_storeu_ps (d, x0);
        _mm256_storeu_ps (d + 8, x1);
    }
    if (n > 0)
        negative |= sqrtShortKernelAvx2 (s, d, n);
    return negative;
}
