// Eight pairs a step in two 32-byte registers (classes 5 and 6): the same duplication, swap
// and one subtract-add per register as the 16-byte kernel, so the same bits; after
// SpectrumProductSse3.inl.

struct PairOps256
{
    using V = __m256;
    static constexpr int floats = 8;
    static V load (const float* p) noexcept { return _mm256_load_ps (p); }
    static V loadu (const float* p) noexcept { return _mm256_loadu_ps (p); }
    static void store (float* p, V v) noexcept { _mm256_store_ps (p, v); }
    static void storeu (float* p, V v) noexcept { _mm256_storeu_ps (p, v); }
    static V product (V x, V y) noexcept
    {
        const __m256 re = _mm256_moveldup_ps (x), im = _mm256_movehdup_ps (x);
        const __m256 swapped = _mm256_permute_ps (y, _MM_SHUFFLE (2, 3, 0, 1));
        __m256 real = _mm256_mul_ps (re, y), imaginary = _mm256_mul_ps (im, swapped);
        keepRounded (real);
        keepRounded (imaginary);
        return _mm256_addsub_ps (real, imaginary);
    }
};
