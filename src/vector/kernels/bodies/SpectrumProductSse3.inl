// The pair kernel of the spectrum product for classes 1 to 6 (SSE3 duplication and one
// subtract-add per register; 16-byte registers, 32-byte ones in classes 5 and 6); after
// SpectrumProduct.inl.

/** (a, b) x (c, d) for two pairs: (a, a) x (c, d) -/+ (b, b) x (d, c), one alternating
    subtract-add (SSE3). */
inline __m128 complexProduct (__m128 x, __m128 y) noexcept
{
    const __m128 re = _mm_moveldup_ps (x), im = _mm_movehdup_ps (x);
    const __m128 swapped = _mm_shuffle_ps (y, y, _MM_SHUFFLE (2, 3, 0, 1));
    __m128 real = _mm_mul_ps (re, y), imaginary = _mm_mul_ps (im, swapped);
    keepRounded (real);
    keepRounded (imaginary);
    return _mm_addsub_ps (real, imaginary);
}

/** Four pairs in two 16-byte registers a step (classes 1 to 4). */
struct PairOps128
{
    using V = __m128;
    static constexpr int floats = 4;
    static V load (const float* p) noexcept { return _mm_load_ps (p); }
    static V loadu (const float* p) noexcept { return _mm_loadu_ps (p); }
    static void store (float* p, V v) noexcept { _mm_store_ps (p, v); }
    static void storeu (float* p, V v) noexcept { _mm_storeu_ps (p, v); }
    static V product (V x, V y) noexcept { return complexProduct (x, y); }
};

template <class P, bool Aligned>
inline typename P::V loadPairs (const float* p) noexcept { return Aligned ? P::load (p) : P::loadu (p); }

template <class P, bool AlignedX, bool AlignedY, bool AlignedD>
inline void spectrumPairStep (const float* a, const float* b, float* d) noexcept
{
    const auto r = P::product (loadPairs<P, AlignedX> (a), loadPairs<P, AlignedY> (b));
    if (AlignedD)
        P::store (d, r);
    else
        P::storeu (d, r);
}

/** Two registers of pairs a step, then two pairs in one 16-byte register, then the last pair. */
template <class P, bool AlignedX, bool AlignedY, bool AlignedD>
inline void spectrumPairRun (const float* x, const float* y, float* d, std::int32_t pairs) noexcept
{
    constexpr std::int32_t f = P::floats;
    std::int32_t p = 0;
    for (; pairs - p >= f; p += f)
    {
        spectrumPairStep<P, AlignedX, AlignedY, AlignedD> (x + 2 * p, y + 2 * p, d + 2 * p);
        spectrumPairStep<P, AlignedX, AlignedY, AlignedD> (x + 2 * p + f, y + 2 * p + f, d + 2 * p + f);
    }
    for (; pairs - p >= 2; p += 2)
        _mm_storeu_ps (d + 2 * p, complexProduct (_mm_loadu_ps (x + 2 * p), _mm_loadu_ps (y + 2 * p)));
    if (p < pairs)
        multiplyPair (x + 2 * p, y + 2 * p, d + 2 * p);
}

/** Loads and stores aligned where each pointer allows (to the register width). */
template <class P>
inline void spectrumPairsKernel (const float* x, const float* y, float* d, std::int32_t pairs) noexcept
{
    constexpr std::uintptr_t width = sizeof (typename P::V);
    const bool ax = address (x) % width == 0, ay = address (y) % width == 0, ad = address (d) % width == 0;
    if (ax && ay && ad)
        spectrumPairRun<P, true, true, true> (x, y, d, pairs);
    else if (ad)
        spectrumPairRun<P, false, false, true> (x, y, d, pairs);
    else
        spectrumPairRun<P, false, false, false> (x, y, d, pairs);
}
